# With the device in Japanese, texts take their Japanese forms.
waitfor text path=Title/Text text=エレベーター・シージ
waitfor state state=SelectLevel
look **/FloorButtonLB
tap
waitfor state state=Playing
wait 2
look **/WeaponDisplay04/**
tap
waitfor text path=**/WeaponWindow/Grade text=武器をまだ取得していません。
waitfor text path=**/Parts/Part1/Text
quit
