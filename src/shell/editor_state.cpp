#include "shell/editor_state.h"

LineRec* TopLine = nullptr;
LineRec* CurLine = nullptr;
int16_t CurRow = 1;
int16_t CurCol = 1;
int32_t CurLineNo = 0;
int16_t LeftCol = 1;

int16_t BodyRows = 24;
int16_t TextWidth = 80;
int16_t WinTop = 2;
int16_t WinBottom = 25;

bool InsertMode = true;
int16_t InsertCursor = 0;
int16_t OverwriteCursor = 0;
bool AutoIndent = false;
bool KeyboardShown = false;

int16_t LeftMargin = 1;
int16_t RightMargin = 80;
int16_t BellCol = 75;

int64_t MemReserve = StandardReserve;
LineRec* ScratchFirst = nullptr;
LineRec* ScratchLast = nullptr;

std::string FileName = "*NEW FILE*";
bool TextChanged = false;
bool QuitFlag = false;

bool RedrawNeeded = true;
bool EditorReady = false;

LineRec* BlockBegin = nullptr;
LineRec* BlockEnd = nullptr;
bool BlockHidden = true;
LineRec* MarkedLines[10] = {};

std::string PromptLine;
int16_t PromptCol = 1;
bool PromptActive = false;

std::string SearchText;
std::string ReplaceText;
std::string SearchOptions;

int16_t KeyHead = 0;
int16_t KeyTail = 0;
bool RightClickBegins = true;

uint16_t ShadowScreen[MaxScreenRows][CellsPerRow] = {};
