#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

void SynthEngine::rebuildShaperTable()
{
    // Entry i belongs to x = 2i/4095 - 1, so both ends of -1 .. 1 have an entry of their own.
    const double k = (double) shaperTableDrive / 30.0 * 7.5 + 1.05;
    const double offset = std::tanh (-0.028 * k);
    const double normaliser = std::max (std::tanh (k), 0.25);

    for (int i = 0; i < shaperTableSize; ++i)
    {
        const double x = 2.0 * i / (double) (shaperTableSize - 1) - 1.0;

        if (!shaperTableDistortion)
        {
            shaperTable[(size_t) i] = (float) x;
            continue;
        }

        // The small offset makes the curve asymmetric; subtracting its value at x = 0 keeps silence silent.
        const double y = (std::tanh ((x - 0.028) * k) - offset) / normaliser;
        shaperTable[(size_t) i] = (float) std::clamp (y, -1.0, 1.0);
    }
}
