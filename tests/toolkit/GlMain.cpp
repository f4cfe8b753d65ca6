/*
 * Runs every registered test after the global environment opens the hidden GL window.
 */
#include "GlTestWindow.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GlTestWindow);
    return RUN_ALL_TESTS();
}
