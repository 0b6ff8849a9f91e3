#pragma once
// The directory listing, page by page on rows 3..25, and the change of drive and directory.

void ListDirectory(); // ^K D
// ^K J; a failure sounds FallingTone(432).
void ChangeDir();
