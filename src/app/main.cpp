/*
 * Starts the program on the search program's default data folder.
 */
#include "app/Entry.h"
#include "datastore/SearchProgram.h"

int main(int argc, char** argv) {
    return MilteaMain(argc, argv, SearchProgram::DefaultAppDir());
}
