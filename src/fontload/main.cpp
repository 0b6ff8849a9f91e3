#include "fontload/glyphin.h"

int main(int argc, char** argv)
{
    return GlyphinMain(argc, argv);
}
