#pragma once

// The state of the three lock keys, as far as the window system tells it
// (all off where it does not).
struct KeyLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

KeyLocks QueryKeyLocks();
