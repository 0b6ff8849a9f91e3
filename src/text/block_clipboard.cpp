#include "text/block_clipboard.h"

#include "pc/machine/char_codes.h"
#include "pc/machine/chargen.h"
#include "pc/machine/device.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/line_store.h"
#include "text/paste_step.h"

#include <string>

namespace {

// The block's codes, lines joined by CR; false when the block is hidden, incomplete, or ends
// before it begins (the walk would run to the end of the text).
bool BlockCodes(std::string* codes, int* lines)
{
    codes->clear();
    *lines = 0;
    if (BlockHidden || BlockBegin == nullptr || BlockEnd == nullptr)
        return false;
    for (const LineRec* line = BlockBegin; line != nullptr; line = line->Next) {
        int from = line == BlockBegin ? BlockBeginCol : 1;
        int to = line == BlockEnd ? BlockEndCol : line->Text[0];
        if (to > line->Text[0])
            to = line->Text[0];
        for (int p = from; p <= to; ++p)
            codes->push_back(static_cast<char>(line->Text[p]));
        ++*lines;
        if (line == BlockEnd)
            return true;
        codes->push_back('\r');
    }
    return false;
}

std::string Plural(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

void CopyBlockToClipboard()
{
    std::string codes;
    int lines = 0;
    if (!BlockCodes(&codes, &lines)) {
        PostNotice("No block to copy: mark one with ^K B and ^K K");
        return;
    }
    // Each line as its characters, CR as LF; a code whose character another code has comes
    // back as that code, and the notice says how many there are.
    std::string utf8;
    size_t chars = 0, strangers = 0;
    const CharCodesRec& table = CharCodesInForce();
    size_t start = 0;
    while (start <= codes.size()) {
        size_t end = codes.find('\r', start);
        if (end == std::string::npos)
            end = codes.size();
        std::string line = codes.substr(start, end - start);
        for (char c : line) {
            auto code = static_cast<uint8_t>(c);
            if ((code == 0 || code >= 0x80) && CharCode(table, CharGenUnicode[code]) != code)
                ++strangers;
        }
        chars += line.size();
        utf8 += CodesAsUtf8(line, CharGenUnicode);
        if (end < codes.size())
            utf8.push_back('\n');
        start = end + 1;
    }
    switch (DeviceCopyText(utf8)) {
    case CopyResult::Copied: break;
    case CopyResult::NoClipboard: PostNotice("No clipboard here to copy to"); return;
    case CopyResult::TooLong: PostNotice("The block is too long for the clipboard"); return;
    }
    std::string notice = "Block copied to the clipboard: " + Plural(lines, "line", "lines") + ", " +
                         Plural(chars, "character", "characters");
    if (strangers > 0)
        notice += "; " + std::to_string(strangers) + (strangers == 1 ? " pastes" : " paste") +
                  " back changed";
    PostNotice(notice);
}

void PasteFromClipboard()
{
    if (!DevicePasteClipboard())
        PostNotice("No clipboard to paste from here: paste with the terminal's own paste key");
}
