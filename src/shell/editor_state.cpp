#include "shell/editor_state.h"

ViewRec ViewState;
ModeRec ModeState;
BlockRec BlockState;
FileRec FileState;
PromptRec PromptState;
KeyIndexRec KeyIndexState;

uint16_t ShadowScreen[MaxScreenRows][CellsPerRow] = {};
