// The keysym to virtual-key table.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "Platform/VirtualKeys.h"

namespace {

// Each case pairs an X keysym with the value the table must return for it; the keysym field is
// unsigned long, the type X's KeySym is.
struct KeyCase {
    unsigned long keysym;
    int key;
};

// Letters give their uppercase character whatever the keysym's case (XK_a gives 'A', XK_Q gives
// 'Q'). The left and right Shift share one value, as do Return and keypad Enter, and keypad Home
// shares Home's. F1 to F24 run on 24 consecutive values, 0x70 to 0x87.
TEST(VirtualKeys, KeysymsMapToWindowsCodes) {
    const KeyCase cases[] = {
        {XK_a, 'A'},           {XK_z, 'Z'},
        {XK_Q, 'Q'},           {XK_0, '0'},
        {XK_9, '9'},           {XK_F1, 0x70},
        {XK_F4, 0x73},         {XK_F12, 0x7B},
        {XK_F24, 0x87},        {XK_Return, 0x0D},
        {XK_KP_Enter, 0x0D},   {XK_Escape, 0x1B},
        {XK_BackSpace, 0x08},  {XK_Tab, 0x09},
        {XK_space, 0x20},      {XK_Left, 0x25},
        {XK_Up, 0x26},         {XK_Right, 0x27},
        {XK_Down, 0x28},       {XK_Prior, 0x21},
        {XK_Next, 0x22},       {XK_End, 0x23},
        {XK_Home, 0x24},       {XK_Insert, 0x2D},
        {XK_Delete, 0x2E},     {XK_Shift_L, 0x10},
        {XK_Shift_R, 0x10},    {XK_Control_L, 0x11},
        {XK_Control_R, 0x11},  {XK_Alt_L, 0x12},
        {XK_Pause, 0x13},      {XK_Caps_Lock, 0x14},
        {XK_KP_0, 0x60},       {XK_KP_9, 0x69},
        {XK_KP_Home, 0x24},    {XK_KP_Multiply, 0x6A},
        {XK_KP_Add, 0x6B},     {XK_KP_Subtract, 0x6D},
        {XK_KP_Decimal, 0x6E}, {XK_KP_Divide, 0x6F},
        {XK_Num_Lock, 0x90},   {XK_Scroll_Lock, 0x91},
        {XK_semicolon, 0xBA},  {XK_equal, 0xBB},
        {XK_comma, 0xBC},      {XK_minus, 0xBD},
        {XK_period, 0xBE},     {XK_slash, 0xBF},
        {XK_grave, 0xC0},      {XK_bracketleft, 0xDB},
        {XK_backslash, 0xDC},  {XK_bracketright, 0xDD},
        {XK_apostrophe, 0xDE}, {XK_Super_L, 0x5B},
        {XK_Menu, 0x5D},       {XK_Print, 0x2C},
    };
    // EXPECT rather than ASSERT, so one run reports every mismatched case, each naming its keysym
    // in hex.
    for (const KeyCase& c : cases) {
        EXPECT_EQ(Platform::VirtualKeyFromKeysym(c.keysym), c.key)
            << "keysym 0x" << std::hex << c.keysym;
    }
}

// A Latin-1 letter, the void symbol and zero have no entry, and each must give VK_NONE rather than
// some other value.
TEST(VirtualKeys, KeysWithoutCodeGiveNone) {
    EXPECT_EQ(Platform::VirtualKeyFromKeysym(XK_eacute), Platform::VK_NONE);
    EXPECT_EQ(Platform::VirtualKeyFromKeysym(XK_VoidSymbol), Platform::VK_NONE);
    EXPECT_EQ(Platform::VirtualKeyFromKeysym(0), Platform::VK_NONE);
}

}  // namespace
