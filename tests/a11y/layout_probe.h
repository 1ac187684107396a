#pragma once
// The scale test runs its own binary as a child under a given scale factor (the toolkit
// reads the factor once, when the application object is made); the child shows the main
// dialog and prints what it saw.

namespace a11y {
inline constexpr char kPrintLayoutFlag[] = "--print-layout";
// Prints lines "layout <what> <numbers...>"; returns 0 when the dialog ran.
int PrintLayout();
}  // namespace a11y
