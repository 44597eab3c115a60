// A function with an empty body; calling it has no effect.
void ccTestSupportPlaceholder() {}
