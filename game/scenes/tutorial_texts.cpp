/*
 * Holds the tutorial wording as constant tables and hands them out as spans, without copying. A
 * table is a list of slides, a slide is a list of entries in a fixed device order, and an entry
 * pairs the English text with the Japanese one. Position is the only link between an entry and its
 * device, so the order must be the same in each slide. BuildTutorialPanels passes the spans on,
 * and each element becomes one slide of a panel, in table order.
 */
#include "game/scenes/tutorial_texts.h"

namespace tutorial_texts {
namespace {

using Line = UIDeviceText::Line;

// A slide that names no control: the same words on every device.
constexpr Slide Same(Line line) {
    // The braces give the entries a defined value before the loop overwrites them, which lets the
    // function run at compile time for the constexpr tables.
    Slide slide{};
    // The loop runs by reference, as a copy would leave the slide unfilled. It takes the number of
    // entries from Slide itself, so a further device would be covered here without a change, while
    // the slides written out by hand would each need a new entry.
    for (Line& each : slide)
        each = line;
    return slide;
}

// Each slide: touchpad, desktop, gamepad, controllers, a phone in a viewer
// (its one button, and the gaze forms of the swipes).
constexpr Slide c_Title[] = {
    Same({"Welcome to Elevator Siege! You are trapped in an elevator in a building overrun by enemies. "
          "Fight your way through floor after floor.",
          "エレベーター・シージへようこそ！敵に占拠されたビルのエレベーターから、フロアを一つずつ戦い抜こう"
          "。"}),
    {{
        {"Aim with your gaze: the ray from your head, or from your remote when you hold one, picks what you "
         "look at. The reticle marks the spot.",
         "視線で狙う：頭から、リモコンを持っていればリモコンから出るレイが、見ている物を選ぶ。レティクルがそ"
         "の位"
         "置を示す。"},
        {"Aim with the mouse: it turns your head, and the ray from the middle of your view picks what you "
         "look at. The reticle marks the spot.",
         "マウスで狙う：マウスで頭の向きを変えると、視界の中央から出るレイが見ている物を選ぶ。レティクルがそ"
         "の位"
         "置を示す。"},
        {"Aim with the right stick: it turns your head, and the ray from the middle of your view picks what "
         "you look at. The reticle marks the spot.",
         "右スティックで狙う：右スティックで頭の向きを変えると、視界の中央から出るレイが見ている物を選ぶ。レ"
         "ティク"
         "ルがその位置を示す。"},
        {"Aim with a controller: the ray from the hand you last used picks what it points at. The reticle "
         "marks the spot.",
         "コントローラーで狙う：最後に使った手から出るレイが、指している物を選ぶ。レティクルがその位置を示す"
         "。"},
        {"Aim with your gaze: the ray from the middle of your view picks what you look at. The reticle marks "
         "the spot.",
         "視線で狙う：視界の中央から出るレイが、見ている物を選ぶ。レティクルがその位置を示す。"},
    }},
    {{
        {"Press the touchpad to select the button you are looking at.",
         "見ているボタンを選ぶには、タッチパッドを押す。"},
        {"Click the left mouse button to select the button you are looking at. Esc opens the menu, where you "
         "can also quit.",
         "見ているボタンを選ぶには、マウスの左ボタンをクリックする。Escキーでメニューが開き、ゲームの終了もそ"
         "こ"
         "からできる。"},
        {"Press A or the right trigger to select the button you are looking at. Start pauses the game.",
         "見ているボタンを選ぶには、Aボタンか右トリガーを押す。スタートボタンで一時停止。"},
        {"Pull the trigger to select the button you are pointing at. The menu button opens the menu.",
         "指しているボタンを選ぶには、トリガーを引く。メニューボタンでメニューが開く。"},
        {"Press the viewer's button to select the button you are looking at.",
         "見ているボタンを選ぶには、ビューアーのボタンを押す。"},
    }},
    {{
        {"Choose a floor: look at a floor button in the elevator and press. Clearing your highest floor "
         "unlocks the next one. LB takes you to the lobby.",
         "フロアを選ぶ：エレベーターの階ボタンを見てタッチパッドを押す。一番上の階をクリアすると次の階が解放"
         "され"
         "る。LBはロビー行き。"},
        {"Choose a floor: look at a floor button in the elevator and click. Clearing your highest floor "
         "unlocks the next one. LB takes you to the lobby.",
         "フロアを選ぶ：エレベーターの階ボタンを見てクリックする。一番上の階をクリアすると次の階が解放される"
         "。LB"
         "はロビー行き。"},
        {"Choose a floor: look at a floor button in the elevator and press A. Clearing your highest floor "
         "unlocks the next one. LB takes you to the lobby.",
         "フロアを選ぶ：エレベーターの階ボタンを見てAボタンを押す。一番上の階をクリアすると次の階が解放される"
         "。"
         "LBはロビー行き。"},
        {"Choose a floor: point at a floor button in the elevator and pull the trigger. Clearing your "
         "highest "
         "floor unlocks the next one. LB takes you to the lobby.",
         "フロアを選ぶ：エレベーターの階ボタンを指してトリガーを引く。一番上の階をクリアすると次の階が解放さ"
         "れ"
         "る。LBはロビー行き。"},
        {"Choose a floor: look at a floor button in the elevator and press the viewer's button. Clearing "
         "your highest floor unlocks the next one. LB takes you to the lobby.",
         "フロアを選ぶ：エレベーターの階ボタンを見てビューアーのボタンを押す。一番上の階をクリアすると次の階が"
         "解放される。LBはロビー行き。"},
    }},
};

// Only the third slide names a control, so the others go through Same. The numbers in the words,
// four parts to a grade and a top grade of 5, are plain text tied to no constant: if those rules
// change, both languages have to be edited here. Neighbouring string pieces are joined with
// nothing between them, so an English piece that breaks between words must keep its trailing
// space, while the Japanese ones may break anywhere between characters.
constexpr Slide c_Loby[] = {
    Same({"This is the lobby. Your weapons stand on the displays around you.",
          "ここはロビー。周りの展示台に武器が並んでいる。"}),
    Same({"Clearing a floor can drop blueprint parts. Every grade of a weapon needs its four parts.",
          "フロアをクリアすると設計図パーツが手に入ることがある。武器のグレードごとに4つのパーツが必要。"}),
    {{
        {"Look at a weapon display and press to open its window: grade, statistics and the parts you hold.",
         "武器の展示台を見てタッチパッドを押すと、グレード・性能・集めたパーツが見られるウィンドウが開く。"},
        {"Look at a weapon display and click to open its window: grade, statistics and the parts you hold.",
         "武器の展示台を見てクリックすると、グレード・性能・集めたパーツが見られるウィンドウが開く。"},
        {"Look at a weapon display and press A to open its window: grade, statistics and the parts you hold.",
         "武器の展示台を見てAボタンを押すと、グレード・性能・集めたパーツが見られるウィンドウが開く。"},
        {"Point at a weapon display and pull the trigger to open its window: grade, statistics and the parts "
         "you hold.",
         "武器の展示台を指してトリガーを引くと、グレード・性能・集めたパーツが見られるウィンドウが開く。"},
        {"Look at a weapon display and press the viewer's button to open its window: grade, statistics and "
         "the parts you hold.",
         "武器の展示台を見てビューアーのボタンを押すと、グレード・性能・集めたパーツが見られるウィンドウが開く"
         "。"},
    }},
    Same({"With all four parts, press Create to build a new weapon, or Upgrade to raise its grade, up to 5.",
          "4つのパーツが揃ったら「作成」で新しい武器を作り、「強化」でグレードを上げる（最大5）。"}),
    Same({"Equip a weapon as your Main or Sub weapon. Then choose a floor button: the elevator goes straight "
          "to that floor.",
          "武器をメインかサブに装備しよう。階ボタンを選ぶと、エレベーターはその階へ直行する。"}),
};

// Firing, swapping and reloading are worded per device, and the last two slides are common to all.
// In the swap and reload slides the fifth entry describes looking down at something and pressing,
// where the others name a swipe, key, button or stick. The texts repeat the control scheme and the
// double damage of head shots in words only, so a change to either has to be carried over here by
// hand, in both languages.
constexpr Slide c_Battle[] = {
    {{
        {"Hold the touchpad to fire at what you are looking at.",
         "タッチパッドを押し続けると、見ている所を撃つ。"},
        {"Hold the left mouse button to fire at what you are looking at.",
         "マウスの左ボタンを押し続けると、見ている所を撃つ。"},
        {"Hold A or the right trigger to fire at what you are looking at.",
         "Aボタンか右トリガーを押し続けると、見ている所を撃つ。"},
        {"Hold the trigger to fire at what you are pointing at.",
         "トリガーを引き続けると、指している所を撃つ。"},
        {"Hold the viewer's button to fire at what you are looking at.",
         "ビューアーのボタンを押し続けると、見ている所を撃つ。"},
    }},
    {{
        {"Swipe left or right to swap your main and sub weapon.",
         "左右にスワイプすると、メインとサブの武器を持ち替える。"},
        {"Press A or D (or Q and E, or the left and right arrows) to swap your main and sub weapon.",
         "AキーかDキー（QキーとEキー、左右の矢印キーでも）で、メインとサブの武器を持ち替える。"},
        {"Press a shoulder button, or the d-pad left or right, to swap your main and sub weapon.",
         "ショルダーボタンか十字キーの左右で、メインとサブの武器を持ち替える。"},
        {"Flick the thumbstick or trackpad left or right to swap your main and sub weapon.",
         "スティックかトラックパッドを左右にはじくと、メインとサブの武器を持ち替える。"},
        {"Look down at the holster on your left hip and press to swap your main and sub weapon.",
         "左腰のホルスターを見下ろしてボタンを押すと、メインとサブの武器を持ち替える。"},
    }},
    {{
        {"Swipe up or down to reload.", "上下にスワイプするとリロード。"},
        {"Press W or S, or turn the mouse wheel, to reload.",
         "WキーかSキー、またはマウスホイールでリロード。"},
        {"Press the d-pad up or down to reload.", "十字キーの上下でリロード。"},
        {"Flick the thumbstick or trackpad up or down to reload.",
         "スティックかトラックパッドを上下にはじくとリロード。"},
        {"Look down at your gun and press to reload.", "手元の銃を見下ろしてボタンを押すとリロード。"},
    }},
    Same({"Head shots deal double damage.", "頭を撃つとダメージ2倍。"}),
    Same({"Enemies come in through the doors and strike when they reach you. Defeat them all to clear the "
          "floor.",
          "敵はドアから入ってきて、近づくと攻撃してくる。全て倒せばフロアクリア。"}),
};

}  // namespace

// The span takes its length from the array, so a slide added to the table reaches the panel with
// no count to update. As an example of the indexing, Title()[2][2] is the third slide's gamepad
// entry, the one about pressing A or the right trigger, and it ends up on the label of "Slide3".
std::span<const Slide> Title() {
    return c_Title;
}
// The table has static storage, so the span stays valid for the whole run and callers may keep it.
// New wording has to fit the slide's fixed text box of 820 by 360 units, at font size 36 in
// English and 32 in Japanese.
std::span<const Slide> Loby() {
    return c_Loby;
}
// Five slides come out in the order fire, swap, reload, head shots and clearing the floor, so
// BuildPanel names them "Slide1" to "Slide5". Moving an entry in the table changes both its number
// and when the player reads it.
std::span<const Slide> Battle() {
    return c_Battle;
}

}  // namespace tutorial_texts
