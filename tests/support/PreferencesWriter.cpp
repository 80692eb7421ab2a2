// The other process of the shared-preferences tests: sets its own keys in the settings file below ROOT, one change
// and one sync at a time, as another Corvel would.
//   corvel_preferences_writer ROOT PREFIX COUNT   sets PREFIX<i % 10> = i for i = 1..COUNT
// Exits 1 when its changes could not all be written in the end.
#include "framework/state/GlobalPreferences.h"
#include "framework/utils/PlatformPaths.h"
#include "framework/utils/ProductIdentity.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    static const skelda::ProductIdentity identity { .maker = "Nuvara", .product = "Corvel", .presetExtension = ".nvpreset" };
    skelda::ProductIdentity::install (identity);
    skelda::PlatformPaths::setRootsForTesting (juce::File (argv[1]));

    const juce::String prefix (argv[2]);
    const int count = std::atoi (argv[3]);
    skelda::GlobalPreferences preferences (skelda::defaultPreferencesOptions ("Corvel"));

    for (int i = 1; i <= count; ++i)
    {
        preferences.getFile().setValue (prefix + juce::String (i % 10), i);
        // A sync may fail: two writers back to back can keep the other from the file's lock past its timeout. The
        // change stays pending and goes with the next sync, as in a holder.
        preferences.sync();
    }

    for (int attempt = 0; attempt < 10; ++attempt)
        if (preferences.sync())
            return 0;

    return 1;
}
