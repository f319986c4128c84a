#pragma once

#include <functional>

namespace platform {

// The system's default beep. The widget layer installs the real sound;
// tests install a counter.
void MessageBeep();

// Replaces the sound; returns the previous one. An empty function is silent.
std::function<void()> SetBeepHandler(std::function<void()> handler);

} // namespace platform
