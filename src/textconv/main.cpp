#include "textconv/text_converter.h"

int main(int argc, char** argv)
{
    return TextConverterMain(argc, argv);
}
