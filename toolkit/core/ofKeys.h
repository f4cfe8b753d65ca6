#pragma once
// Key codes delivered to keyPressed and keyReleased. Printable keys arrive as
// their character codes; with Control held a letter arrives as its character
// code as well.

constexpr int OF_KEY_CONTROL = 2;
constexpr int OF_KEY_BACKSPACE = 8;
constexpr int OF_KEY_TAB = 9;
constexpr int OF_KEY_RETURN = 13;
constexpr int OF_KEY_ESC = 27;
constexpr int OF_KEY_DEL = 127;
constexpr int OF_KEY_SHIFT = 0x1;
constexpr int OF_KEY_ALT = 0x4;

// Keys without a character: above every character code a key can produce.
constexpr int OF_KEY_LEFT = 0x10000 + 1;
constexpr int OF_KEY_UP = 0x10000 + 2;
constexpr int OF_KEY_RIGHT = 0x10000 + 3;
constexpr int OF_KEY_DOWN = 0x10000 + 4;
constexpr int OF_KEY_HOME = 0x10000 + 5;
constexpr int OF_KEY_END = 0x10000 + 6;
// The function keys F1 to F12: OF_KEY_F1 + 1 is F2, and so on.
constexpr int OF_KEY_F1 = 0x10000 + 0x100 + 1;
constexpr int OF_KEY_F2 = OF_KEY_F1 + 1;
constexpr int OF_KEY_F12 = OF_KEY_F1 + 11;
