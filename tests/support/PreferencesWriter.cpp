// The other process of the shared-preferences tests: sets its own keys in the settings file below ROOT, one change
// and one sync at a time, as another Corvel would.
//   corvel_preferences_writer ROOT PREFIX COUNT   sets PREFIX<i % 10> = i for i = 1..COUNT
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

        if (! preferences.sync())
            return 1;
    }

    return 0;
}
