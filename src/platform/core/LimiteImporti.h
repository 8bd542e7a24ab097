#pragma once

// Whether a number read from outside (a file, a packet) can become an amount (Money): finite
// and within its whole units, +-922.337.203.685.477. Readers refuse what cannot, before it is
// stored where an amount is later read from.
bool EntroImporti(double value);
