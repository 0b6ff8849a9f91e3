#include "fontmake/font_maker.h"

int main(int argc, char** argv)
{
    return FontMakerMain(argc, argv);
}
