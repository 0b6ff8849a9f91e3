#include "display/prompt_line.h"

#include "display/screen_view.h"
#include "input/event_queue.h"
#include "pc/machine/char_codes.h"
#include "pc/machine/paste.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/key_reader.h"

#include <algorithm>

namespace {

// Prompt texts, answers and the prompt line itself are 80-character strings.
constexpr size_t MaxPromptChars = 80;

// The prompt line is always a full row of blanks and text, even before the first ClearPrompt.
void EnsurePromptLine()
{
    if (PromptLine.size() != ScreenCols)
        PromptLine.resize(ScreenCols, ' ');
}

// The text cursor on row 1; columns past the right edge stay at the last column, where the
// hardware cursor can still be seen.
void PlacePromptCursor(int col)
{
    SetCursorPos(1, static_cast<uint8_t>(std::clamp(col, 1, static_cast<int>(ScreenCols))));
}

// A typed or pasted character joins the answer and shows at PromptCol; false, with nothing
// changed, at the row's last column or when the answer is full.
bool AddToAnswer(std::string& input, uint8_t code)
{
    if (PromptCol >= ScreenCols || input.size() >= MaxPromptChars)
        return false;
    input.push_back(static_cast<char>(code));
    PutChar(1, static_cast<uint8_t>(PromptCol), NormalAttr, code);
    PromptCol = static_cast<int16_t>(PromptCol + 1);
    return true;
}

} // namespace

void ShowPrompt(const std::string& s)
{
    EnsurePromptLine();
    std::string t = s.substr(0, MaxPromptChars);
    for (size_t i = 0; i < t.size(); ++i) {
        size_t pos = static_cast<size_t>(PromptCol) + i; // 1-based
        if (pos >= 1 && pos <= PromptLine.size())
            PromptLine[pos - 1] = t[i];
    }
    PutString(1, 1, KeepAttr, PromptLine);
    PromptCol = static_cast<int16_t>(PromptCol + static_cast<int16_t>(t.size()));
    PlacePromptCursor(PromptCol + 1);
}

void ClearPrompt()
{
    PromptLine.assign(ScreenCols, ' ');
    PromptCol = 1;
    DrawStatus();
}

void ReadPromptLine(std::string& s, PromptText kind, PromptTyping typing)
{
    s.clear();
    std::string input;
    PromptCol = static_cast<int16_t>(PromptCol + 1);
    PromptActive = true;
    for (;;) {
        // A paste while a line is read goes into the answer as its characters; line ends and
        // other control codes in it neither end the answer nor run anything.
        if (KeyHead == KeyTail && PasteAvailable() > 0) {
            const CharCodesRec& table =
                kind == PromptText::Alphabet ? CharCodesInForce() : Cp437Codes();
            NoCodeRec missed;
            std::string codes = PastedAsCodes(table, PasteTake(MaxPromptChars).Chars, &missed);
            if (typing != nullptr) {
                // A dead key that waits types its accent before the paste; code 0 is no key,
                // it only brings out what waits.
                bool command = false;
                codes = typing(0, &command) + codes;
            }
            if (missed.Count > 0)
                NoteLeftOut(missed);
            for (char c : codes) {
                uint8_t code = static_cast<uint8_t>(c);
                if (code >= 32)
                    (void)AddToAnswer(input, code);
            }
            PlacePromptCursor(PromptCol);
            continue;
        }
        if (!WaitKey(KeyWait::Line))
            continue;
        KeyCode k = PromptKey();
        if (k == 0)
            continue;
        if (typing != nullptr) {
            bool command = false;
            for (char code : typing(k, &command))
                (void)AddToAnswer(input, static_cast<uint8_t>(code));
            PlacePromptCursor(PromptCol);
            if (!command)
                continue;
        }
        if (k == EnterCode)
            break;
        if (k == BackspaceCode || k == DelCode) {
            if (!input.empty()) {
                input.pop_back();
                PromptCol = static_cast<int16_t>(PromptCol - 1);
                PutChar(1, static_cast<uint8_t>(PromptCol), NormalAttr, ' ');
                PlacePromptCursor(PromptCol);
            }
            continue;
        }
        if (AddToAnswer(input, static_cast<uint8_t>(k)))
            PlacePromptCursor(PromptCol);
    }
    PromptActive = false;
    s = input;
}

bool AskYesNo()
{
    for (;;) {
        (void)WaitKey(KeyWait::Answer);
        KeyCode k = CurEvent.Key;
        if (CurEvent.Kind == EvKey && (k == 'y' || k == 'Y' || k == 'n' || k == 'N'))
            return k == 'y' || k == 'Y';
    }
}

void UpperCase(std::string& s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
}

KeyCode PromptKey()
{
    KeyCode k = 0;
    if (KeyReady())
        k = PopKey();
    if (k == BackspaceCode || k == DelCode || k == EnterCode || (k >= 32 && k <= 126))
        return k;
    return 0;
}
