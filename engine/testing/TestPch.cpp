// The owner of the test executables' shared precompiled header; the program itself is unused.
