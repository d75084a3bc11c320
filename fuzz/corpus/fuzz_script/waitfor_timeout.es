# A waitfor that can never match: the run must fail on line 4.
frames 2
waitfor scene name=main
waitfor scene name=nowhere timeout=1
quit
