#include "FuzzTargets.h"
#include "FuzzWorld.h"
#include "framework/utils/SafeXml.h"

#include "framework/state/StateClipboard.h"

namespace corvel_fuzz
{
    namespace
    {
        struct NoClipboard : skelda::StateClipboard::Access
        {
            void put (const juce::String&) override {}
            juce::String get() override { return {}; }
        };
    }

    int clipboardPaste (const std::uint8_t* data, std::size_t size)
    {
        auto& processor = FuzzWorld::get().processor();
        skelda::StateClipboard clipboard (processor.getPresetManager(), processor.getStateRootTag(), std::make_unique<NoClipboard>());
        // The system clipboard hands over decoded text; bytes that are not UTF-8 never arrive as such.
        if (const auto text = skelda::utf8Text (data, size))
            clipboard.pasteText (*text);

        // A paste must leave a state that copies and pastes again.
        clipboard.pasteText (clipboard.createCopyText());
        return 0;
    }
}
