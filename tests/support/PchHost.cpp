// Only the tests' precompiled headers are built here.
