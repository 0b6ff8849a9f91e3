/*
 * Holds the key bindings in one constant table and answers lookups in both directions, from key to
 * command and from command to key. Every lookup scans from the top and takes the first row that
 * fits, so the order of the rows decides which key stands for a command that has several. The
 * Condition column splits the keys without a prefix into two groups: FirstKeyCommand sees only the
 * dispatch rows, PcKeyBinding only the others. The naming functions turn the same rows into text
 * for the menus and the key table.
 */
#include "shell/key_bindings.h"

namespace {

// In a row, K in the first column is the prefix's control code and 'K' in the second is the plain
// letter, so {K, 'K', ...} is ^K followed by K.
constexpr KeyCode K = CtrlCode('K');
constexpr KeyCode O = CtrlCode('O');
constexpr KeyCode Q = CtrlCode('Q');
// Every row with a prefix carries this condition, which is why SecondKeyCommand need not test it.
constexpr When D = When::Dispatch;

// clang-format off
const BindingRec Table[] = {
    // First keys: control codes and the few others the dispatch takes.
    {0, CtrlCode('S'), Cmd::CharLeft,     D},
    {0, CtrlCode('D'), Cmd::CharRight,    D},
    {0, CtrlCode('E'), Cmd::LineUp,       D},
    {0, CtrlCode('X'), Cmd::LineDown,     D},
    {0, CtrlCode('A'), Cmd::WordLeft,     D},
    {0, CtrlCode('F'), Cmd::WordRight,    D},
    {0, CtrlCode('R'), Cmd::PageUp,       D},
    {0, CtrlCode('C'), Cmd::PageDown,     D},
    {0, CtrlCode('W'), Cmd::ScrollUp,     D},
    {0, CtrlCode('Z'), Cmd::ScrollDown,   D},
    {0, CtrlCode('J'), Cmd::StartOrEnd,   D},
    {0, DelCode,       Cmd::DeleteChar,   D}, // the Del key's code in the queue: a prompt takes it
    {0, CtrlCode('G'), Cmd::DeleteChar,   D},
    {0, BackspaceCode, Cmd::DeleteLeft,   D},
    {0, CtrlCode('T'), Cmd::DeleteWord,   D},
    {0, CtrlCode('Y'), Cmd::DeleteLine,   D},
    {0, CtrlCode('V'), Cmd::ToggleInsert, D},
    {0, TabCode,       Cmd::Tab,          D},
    {0, EnterCode,     Cmd::NewLine,      D},
    {0, CtrlCode('L'), Cmd::RepeatFind,   D},
    {0, CtrlCode('B'), Cmd::Reformat,     D},
    {0, CtrlCode('N'), Cmd::Nothing,      D},
    {0, CtrlCode('P'), Cmd::Nothing,      D},
    {0, CtrlCode('U'), Cmd::Redo,         D},
    {0, AltBackspaceCode, Cmd::Undo,      D}, // reaches the dispatch as it comes
    {0, EscCode,       Cmd::OpenMenus,      D},
    {0, F10Code,       Cmd::OpenMenus,      D},
    {0, LeftClickCode, Cmd::Click,        D},
    {0, WheelUpCode,   Cmd::WheelUp,      D},
    {0, WheelDownCode, Cmd::WheelDown,    D},
    {0, K,             Cmd::PrefixK,      D},
    {0, O,             Cmd::PrefixO,      D},
    {0, Q,             Cmd::PrefixQ,      D},
    // ^K: blocks and files.
    {K, 'B', Cmd::MarkBegin,  D},
    {K, 'K', Cmd::MarkEnd,    D},
    {K, 'H', Cmd::HideBlock, D},
    {K, 'C', Cmd::CopyBlock,   D},
    {K, 'V', Cmd::MoveBlock,   D},
    {K, 'Y', Cmd::DeleteBlock, D},
    {K, 'W', Cmd::WriteBlock,  D},
    {K, 'E', Cmd::CopyOut,     D},
    {K, 'P', Cmd::PasteIn,     D},
    {K, 'M', Cmd::MarkLine,    D},
    {K, 'S', Cmd::Save,        D},
    {K, 'N', Cmd::SaveAs,      D},
    {K, 'O', Cmd::Load,        D},
    {K, 'R', Cmd::InsertFile,  D},
    {K, 'A', Cmd::EraseAll,    D},
    {K, 'X', Cmd::Quit,        D},
    {K, 'D', Cmd::Directory,   D},
    {K, 'J', Cmd::ChangeDir,   D},
    {K, '2', Cmd::RepeatWord,  D},
    // ^O: options and layout.
    {O, 'N', Cmd::GoToLine,    D},
    {O, 'I', Cmd::GoToCol,     D},
    {O, 'C', Cmd::CenterLine,  D},
    {O, 'L', Cmd::LeftMarginHere,  D},
    {O, 'R', Cmd::RightMarginHere, D},
    {O, 'A', Cmd::Alphabet,    D},
    {O, 'K', Cmd::OtherShift,  D},
    {O, 'D', Cmd::Keyboard,    D},
    // ^Q: quick moves and search.
    {Q, 'S', Cmd::StartOfLine,  D},
    {Q, 'D', Cmd::EndOfLine,    D},
    {Q, 'R', Cmd::TopOfText,    D},
    {Q, 'C', Cmd::BottomOfText, D},
    {Q, 'Y', Cmd::DeleteToEol,  D},
    {Q, 'B', Cmd::GoBlockBegin, D},
    {Q, 'K', Cmd::GoBlockEnd,   D},
    {Q, 'J', Cmd::JumpMark,     D},
    {Q, 'F', Cmd::Find,         D},
    {Q, 'A', Cmd::Replace,      D},
    {Q, 'I', Cmd::ToggleIndent,   D},
    // PC keys.
    {0, LeftCode,      Cmd::CharLeft,     When::Always},
    {0, RightCode,     Cmd::CharRight,    When::Always},
    {0, UpCode,        Cmd::LineUp,       When::Always},
    {0, DownCode,      Cmd::LineDown,     When::Always},
    {0, CtrlLeftCode,  Cmd::WordLeft,     When::CloseMenus},
    {0, CtrlRightCode, Cmd::WordRight,    When::CloseMenus},
    {0, PgUpCode,      Cmd::PageUp,       When::CloseMenus},
    {0, PgDnCode,      Cmd::PageDown,     When::CloseMenus},
    {0, CtrlPgUpCode,  Cmd::ScrollUp,     When::CloseMenus},
    {0, CtrlPgDnCode,  Cmd::ScrollDown,   When::CloseMenus},
    {0, HomeCode,      Cmd::StartOfLine,  When::CloseMenus},
    {0, EndCode,       Cmd::EndOfLine,    When::CloseMenus},
    {0, CtrlHomeCode,  Cmd::TopOfText,    When::CloseMenus},
    {0, CtrlEndCode,   Cmd::BottomOfText, When::CloseMenus},
    {0, DelKeyCode,    Cmd::DeleteChar,   When::CloseMenus},
    {0, InsCode,       Cmd::ToggleInsert, When::CloseMenus},
    {0, F7Code,        Cmd::MarkBegin,   When::CloseMenus},
    {0, F8Code,        Cmd::MarkEnd,     When::CloseMenus},
    {0, AltHCode,      Cmd::HideBlock,  When::OnlyWithoutMenu},
    {0, F2Code,        Cmd::Save,         When::CloseMenus},
    {0, AltF2Code,     Cmd::SaveAs,       When::CloseMenus},
    {0, F3Code,        Cmd::Load,         When::CloseMenus},
    {0, AltXCode,      Cmd::Quit,         When::OnlyWithoutMenu},
    {0, AltLCode,      Cmd::RepeatWord,   When::OnlyWithoutMenu},
    {0, F9Code,        Cmd::Find,         When::CloseMenus},
    {0, AltF9Code,     Cmd::Replace,      When::CloseMenus},
    {0, AltNCode,      Cmd::RepeatFind,   When::Always},
    {0, AltICode,      Cmd::ToggleIndent,   When::OnlyWithoutMenu},
    {0, AltACode,      Cmd::Alphabet,     When::OnlyWithoutMenu},
    {0, AltSCode,      Cmd::OtherShift,   When::OnlyWithoutMenu},
    {0, AltKCode,      Cmd::Keyboard,     When::OnlyWithoutMenu},
};
// clang-format on

struct KeyNameRec {
    // Two codes may share a name, as DelCode and DelKeyCode do, so a name does not lead back to
    // one code.
    KeyCode Code;
    const char* Name;
};

// Names of the keys that are not control codes, as the menus show them.
// clang-format off
const KeyNameRec KeyNames[] = {
    {BackspaceCode, "^H, Backspace"}, {TabCode, "^I, Tab"}, {EnterCode, "^M, Enter"},
    {EscCode, "Esc"}, {DelCode, "Del"}, {LeftClickCode, "a left click"},
    {WheelUpCode, "the wheel up"}, {WheelDownCode, "the wheel down"},
    {LeftCode, "Left"}, {RightCode, "Right"}, {UpCode, "Up"}, {DownCode, "Down"},
    {CtrlLeftCode, "Ctrl-left"}, {CtrlRightCode, "Ctrl-right"}, {PgUpCode, "PgUp"},
    {PgDnCode, "PgDn"}, {CtrlPgUpCode, "Ctrl-PgUp"}, {CtrlPgDnCode, "Ctrl-PgDn"},
    {HomeCode, "Home"}, {EndCode, "End"}, {CtrlHomeCode, "Ctrl-Home"}, {CtrlEndCode, "Ctrl-End"},
    {DelKeyCode, "Del"}, {InsCode, "Ins"}, {F2Code, "F2"}, {F3Code, "F3"}, {F7Code, "F7"},
    {F8Code, "F8"}, {F9Code, "F9"}, {F10Code, "F10"}, {AltF2Code, "Alt-F2"},
    {AltF9Code, "Alt-F9"}, {AltACode, "Alt-A"}, {AltHCode, "Alt-H"}, {AltICode, "Alt-I"},
    {AltKCode, "Alt-K"}, {AltLCode, "Alt-L"}, {AltNCode, "Alt-N"}, {AltSCode, "Alt-S"},
    {AltXCode, "Alt-X"}, {AltBackspaceCode, "Alt-Backspace"},
};
// clang-format on

std::string CodeName(KeyCode code)
{
    // The names come before the ranges below, because some of these codes are control codes too:
    // Tab would otherwise show as "^I" without its key name.
    for (const KeyNameRec& n : KeyNames) {
        if (n.Code == code)
            return n.Name;
    }
    // Code 1 gives "^A", 11 gives "^K" and 26 gives "^Z".
    if (code >= 1 && code <= 26)
        return std::string("^") + static_cast<char>('A' + code - 1);
    // Printable ASCII stands for itself, such as the 'B' or '2' after a prefix. 127 is left out,
    // being no printable character; DelCode has its name above.
    if (code >= 32 && code < 127)
        return std::string(1, static_cast<char>(code));
    // A code with no name still gives a text, so 0 becomes "key 0". A new key needs an entry in
    // KeyNames to be shown properly.
    return "key " + std::to_string(code);
}

} // namespace

Cmd FirstKeyCommand(KeyCode code)
{
    // The condition is needed because PC keys have prefix 0 as well: LeftCode stands in the table
    // but gives Cmd::None here.
    for (const BindingRec& b : Table) {
        if (b.Prefix == 0 && b.Key == code && b.Condition == When::Dispatch)
            return b.Command;
    }
    return Cmd::None;
}

Cmd SecondKeyCommand(KeyCode prefix, uint8_t key)
{
    // Without this test a prefix of 0 would match the first-key rows, and ^S would come back as
    // CharLeft although no prefix was typed.
    if (prefix == 0)
        return Cmd::None;
    // The comparison is exact and the rows hold capitals and a digit, so the key must be folded
    // beforehand; 'b' or the control code of B finds nothing.
    for (const BindingRec& b : Table) {
        if (b.Prefix == prefix && b.Key == key)
            return b.Command;
    }
    return Cmd::None;
}

// Hands out the row itself, since the caller needs the Condition as well as the Command. The
// pointer leads into the constant table and stays valid for the whole run.
const BindingRec* PcKeyBinding(KeyCode code)
{
    for (const BindingRec& b : Table) {
        if (b.Prefix == 0 && b.Key == code && b.Condition != When::Dispatch)
            return &b;
    }
    return nullptr;
}

// Goes from command to key sequence. When the answer is false, prefix and key keep the values they
// had, so the caller must test the result before using them.
bool CommandKeys(Cmd command, KeyCode& prefix, KeyCode& key)
{
    // The first dispatch row wins: DeleteChar gives DelCode because that row stands above ^G, and
    // swapping the two would change what the PC key for it sends.
    for (const BindingRec& b : Table) {
        if (b.Command != command || b.Condition != When::Dispatch)
            continue;
        prefix = b.Prefix;
        // Only a letter after a prefix is converted: MarkBegin gives ^K and the control code of B,
        // RepeatWord gives ^K and a plain '2'. First keys pass as they stand in the table.
        key = b.Prefix != 0 && b.Key >= 'A' && b.Key <= 'Z' ? CtrlCode(static_cast<char>(b.Key))
                                                            : b.Key;
        return true;
    }
    return false;
}

// Load is found first as ^K O, which the prefix test skips, and then as F3, so its menu item shows
// "F3".
std::string ShortcutName(Cmd command)
{
    for (const BindingRec& b : Table) {
        // Codes from 256 up do not fit in a byte, which keeps control codes and characters out.
        // The Condition is not looked at, so a dispatch row with such a code counts too.
        if (b.Command == command && b.Prefix == 0 && b.Key >= 256)
            return CodeName(b.Key);
    }
    // A command reached only through a prefix, such as CopyBlock, has no shortcut to show.
    return "";
}

const BindingRec* Bindings(size_t& count)
{
    // Taken from the array itself, so an added row is counted without further change. Valid
    // indexes run from 0 to count - 1.
    count = sizeof(Table) / sizeof(Table[0]);
    return Table;
}

std::string KeyName(const BindingRec& binding)
{
    if (binding.Prefix == 0)
        return CodeName(binding.Key);
    // The second key is named as the table stores it, a plain letter: MarkBegin's row reads "^K
    // B", although CommandKeys would give the control code of B.
    return CodeName(binding.Prefix) + " " + CodeName(binding.Key);
}
