// Compiles the precompiled header that the code folders share (cmake/Kronavia.cmake).
