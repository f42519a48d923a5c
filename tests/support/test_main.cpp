// The main of every test program: Google Test with unbuffered output, so that a
// test that ends the process still leaves its lines in the log of the run.
#include <gtest/gtest.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
