/*
 * Hands the command line to runProgram, which never returns here.
 */
#include "shell/program.h"

int main(int argc, char** argv) { runProgram(argc, argv); }
