/*
 * Passes the command line to ViewerStart::run and returns its result as the exit code.
 */
#include "mainwindow/viewerstart.h"

int main(int argc, char **argv)
{
    return ViewerStart::run(argc, argv);
}
