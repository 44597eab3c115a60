// Defines one global integer with external linkage, zero at start-up.
int cc_placeholder;
