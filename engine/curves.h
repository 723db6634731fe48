// Builders of 256-entry tone curves shared by the engine stages.
#pragma once

#include <cstdint>

void LogisticCurve(uint8_t table[256], double steepness, double centre, double low, double high);
void GammaCurve(uint8_t table[256], double exponent, double low, double high);
void SmoothCurve(uint8_t table[256], int iterations);
void IdentityCurve(uint8_t table[256]);
