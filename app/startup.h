#pragma once

// The timing of start-up apart from its windows, for the splash and for the
// tests that wait on it.
namespace startup {

// How long the splash window stands before the main menu follows it.
constexpr int kSplashIntervalMs = 6000;

} // namespace startup
