#include "tessaloom/tessaloommain.h"

int main(int argc, char** argv) { return TessaloomMain::execute(argc, argv); }
