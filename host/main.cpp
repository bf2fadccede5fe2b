/*
 * Hands the command line to the engine and exits with its result.
 */
#include "tovaral_engine.h"

int main(int argc, char **argv)
{
    return tovaral_engine_run(argc, argv, "Tovaral", 1280, 720);
}
