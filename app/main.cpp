/*
 * Hands control to GameMain and returns its result as exit code.
 */
#include "app/GameMain.h"

int main() {
    return GameMain();
}
