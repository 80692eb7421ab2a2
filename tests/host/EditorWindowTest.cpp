// The plug-in's editor as a host shows it: in a native desktop window under a window manager, resized past its
// limits and closed again, over and over, while the audio thread keeps processing. Needs an X display (with-xvfb.sh).
#include "HostFixture.h"
#include "ServerGeometry.h"

#include <link.h>
#include <malloc.h>

#include <atomic>
#include <thread>

using namespace host;

namespace
{
    void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    /** A host's audio thread: processes noise blocks until destroyed, counting the blocks and any non-finite sample. */
    class AudioThread
    {
    public:
        AudioThread (juce::AudioProcessor& p, int blockSizeToUse) : plugin (p), blockSize (blockSizeToUse)
        {
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            stopping = true;
            thread.join();
        }

        std::atomic<int> blocks { 0 }, nonFiniteBlocks { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (77);

            while (! stopping)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, 0.2f * (2.0f * random.nextFloat() - 1.0f));

                midi.clear();
                plugin.processBlock (buffer, midi);

                if (! allFinite (buffer))
                    ++nonFiniteBlocks;

                ++blocks;
                // Near real time (a block is 10.7 ms at 48 kHz), leaving the shared cores to the message thread.
                std::this_thread::sleep_for (std::chrono::milliseconds (4));
            }
        }

        juce::AudioProcessor& plugin;
        const int blockSize;
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    /** The window a host puts a plug-in editor in. */
    class HostWindow : public juce::DocumentWindow
    {
    public:
        explicit HostWindow (juce::AudioProcessorEditor* editor)
            : juce::DocumentWindow ("Corvel", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (editor, true);
            setResizable (editor->isResizable(), false);
            setTopLeftPosition (40, 40);
            setVisible (true);
        }

        void closeButtonPressed() override {}
    };

    struct Size
    {
        int width, height;
    };

    // Far below any minimum, far above any maximum (still inside what X accepts), and odd sizes in between.
    const Size requests[] = {
        { 1, 1 },
        { 4000, 4000 },
        { 1, 4000 },
        { 4000, 1 },
        { 299, 301 },
        { 301, 299 },
        { 1001, 999 },
        { 999, 1001 },
        { 333, 977 },
        { 977, 333 },
        { 517, 541 },
        { 10, 700 },
        { 700, 10 },
        { 1601, 1201 },
        { 421, 301 },
        { 641, 479 },
    };

    juce::String text (Size s) { return juce::String (s.width) + "x" + juce::String (s.height); }

    Size sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    /** Whether the X server holds the window at the size the window believes it has: the window manager has answered
        every resize asked of it so far (it answers them in order). */
    bool grantedByWindowManager (HostWindow& window)
    {
        auto* peer = window.getPeer();
        const auto granted = peer != nullptr ? serverWindowSize (peer->getNativeHandle()) : std::nullopt;
        const auto own = peer != nullptr ? peer->getBounds() : juce::Rectangle<int>();
        return granted.has_value() && granted->first == own.getWidth() && granted->second == own.getHeight();
    }

    /** The size the editor settles at when the host asks its window's content for `request` once. The window manager
        answers asynchronously, on a busy machine long after the request: the size counts once the server holds the
        window at the size the window believes it has, and the editor has filled the content, for a few turns of the
        message loop. Until then a late answer to an earlier request can still resize the window. */
    Size askOnce (HostWindow& window, juce::AudioProcessorEditor& editor, Size request)
    {
        // An LV2 UI answers a resize at the host's next idle call, which JUCE's host makes from a 60 Hz timer: a timer of
        // the same rate started after the request ticks twice only after that call.
        struct Ticks : juce::Timer
        {
            int count = 0;
            void timerCallback() override { ++count; }
        } ticks;

        window.setContentComponentSize (request.width, request.height);
        ticks.startTimerHz (60);
        auto last = sizeOf (editor);

        for (int turn = 0, still = 0; turn < 2000 && (still < 3 || ticks.count < 2); ++turn)
        {
            pump (5);
            const auto now = sizeOf (editor);
            const auto content = sizeOf (*window.getContentComponent());
            const auto same = now.width == last.width && now.height == last.height && content.width == now.width && content.height == now.height;
            still = same && grantedByWindowManager (window) ? still + 1 : 0;
            last = now;
        }

        return last;
    }

    /** The size the editor settles at for `request`: asked again until two answers agree. The server may hold the size
        the window believes it has while the window manager's answers to earlier requests still wait in the queue; taken
        late, they resize the window once more (the resize failures seen under load: a size taken from such an answer). */
    Size ask (HostWindow& window, juce::AudioProcessorEditor& editor, Size request)
    {
        auto got = askOnce (window, editor, request);

        for (int attempt = 0; attempt < 10; ++attempt)
        {
            const auto again = askOnce (window, editor, request);
            if (again.width == got.width && again.height == got.height)
                break;
            got = again;
        }

        return got;
    }

    struct Limits
    {
        Size minimum, maximum;

        bool contain (Size s) const
        {
            return s.width >= minimum.width && s.height >= minimum.height && s.width <= maximum.width && s.height <= maximum.height;
        }

        juce::String describe() const { return text (minimum) + ".." + text (maximum); }
    };

    struct CycleResult
    {
        Limits accepted; // the smallest and largest sizes the editor took, probed at the extremes
        juce::String failure; // empty when every check passed
    };

    /** Opens the editor in a window, resizes it to both extremes and to three of the other sizes (a different three each
        cycle), checks every size it settles at, and closes it. */
    CycleResult openResizeAndClose (juce::AudioPluginInstance& plugin, int cycle)
    {
        CycleResult result;
        auto* editor = plugin.createEditorIfNeeded();
        if (editor == nullptr)
            return { {}, "no editor" };

        HostWindow window (editor);
        pump (40);

        if (window.getPeer() == nullptr || ! editor->isShowing())
            return { {}, "editor has no native window" };

        const auto initial = sizeOf (*editor);
        std::optional<Limits> reported;
        if (auto* c = editor->getConstrainer())
            reported = Limits { { c->getMinimumWidth(), c->getMinimumHeight() }, { c->getMaximumWidth(), c->getMaximumHeight() } };

        const auto check = [&] (Size request, Size got) {
            if (! result.failure.isEmpty())
                return;
            if (reported && ! reported->contain (got))
                result.failure = "asked " + text (request) + ", took " + text (got) + ", outside its constrainer's " + reported->describe();
            else if (! result.accepted.contain (got))
                result.failure = "asked " + text (request) + ", took " + text (got) + ", outside the sizes it takes at the extremes "
                                 + result.accepted.describe();
            else if (got.width < 1 || got.height < 1)
                result.failure = "asked " + text (request) + ", took an empty size";
            else if (const auto content = sizeOf (*window.getContentComponent()); content.width != got.width || content.height != got.height)
                result.failure = "asked " + text (request) + ": editor " + text (got) + " but window content " + text (content);
        };

        result.accepted = { { 0, 0 }, { std::numeric_limits<int>::max(), std::numeric_limits<int>::max() } };
        check (initial, initial);
        result.accepted = { ask (window, *editor, requests[0]), ask (window, *editor, requests[1]) };

        // The editor has a minimum: a window shrunk to a pixel must not keep it cut off.
        if (result.accepted.minimum.width <= requests[0].width || result.accepted.minimum.height <= requests[0].height)
            result.failure = "asked " + text (requests[0]) + " and took " + text (result.accepted.minimum) + ", below the editor's minimum";

        constexpr int others = static_cast<int> (std::size (requests)) - 2;

        for (int k = 0; k < 3; ++k)
        {
            const auto request = requests[2 + (cycle * 3 + k) % others];
            const auto got = ask (window, *editor, request);
            check (request, got);

            // A size it took is one it keeps: constraints that round differently each time make a window creep.
            const auto again = ask (window, *editor, got);
            if (result.failure.isEmpty() && (again.width != got.width || again.height != got.height))
                result.failure = "asked " + text (request) + ", took " + text (got) + ", then asked that and took " + text (again);
        }

        return result;
    }

    /** Opens, resizes and closes the plug-in's editor twenty times while the audio thread runs, checking every cycle,
        the audio and the heap, and reports what it saw under `label`. */
    void cycleEditorWhileAudioRuns (juce::AudioPluginInstance& plugin, const juce::String& label)
    {
        plugin.prepareToPlay (48000.0, 512);
        std::optional<AudioThread> audio (std::in_place, plugin, 512);

        constexpr int cycles = 20;
        // JUCE's text and glyph caches fill over the first openings, up to their caps (about 1.8 MiB here).
        constexpr int warmUpCycles = 4;
        long residentAfterWarmUp = 0, heapAfterWarmUp = 0;
        // What the heap holds, besides the resident set: the allocator's free lists move the resident set by a megabyte or
        // two between runs, while the heap in use repeats to within kilobytes.
        const auto heapInUseKiB = [] { const auto m = mallinfo2(); return (long) ((m.uordblks + m.hblkhd) / 1024); };
        Limits widest;

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            const auto blocksBefore = audio->blocks.load();
            const auto result = openResizeAndClose (plugin, cycle);
            pump (20);
            ASSERT_TRUE (result.failure.isEmpty()) << label << ", cycle " << cycle << ": " << result.failure;
            ASSERT_EQ (plugin.getActiveEditor(), nullptr) << "cycle " << cycle;
            // The audio thread was never held up for a whole cycle (each takes hundreds of milliseconds).
            ASSERT_GT (audio->blocks.load(), blocksBefore + 2) << "cycle " << cycle;

            // The extremes it takes may differ between cycles: the window manager caps a window to the screen as it maps it.
            widest = cycle == 0 ? result.accepted
                                : Limits { { juce::jmin (widest.minimum.width, result.accepted.minimum.width), juce::jmin (widest.minimum.height, result.accepted.minimum.height) },
                                           { juce::jmax (widest.maximum.width, result.accepted.maximum.width), juce::jmax (widest.maximum.height, result.accepted.maximum.height) } };

            if (cycle == warmUpCycles - 1)
            {
                residentAfterWarmUp = residentKiB();
                heapAfterWarmUp = heapInUseKiB();
            }
        }

        const auto residentGrowth = residentKiB() - residentAfterWarmUp;
        const auto growth = heapInUseKiB() - heapAfterWarmUp;
        const auto blocks = audio->blocks.load();
        const auto nonFinite = audio->nonFiniteBlocks.load();
        audio.reset();
        plugin.releaseResources();

        EXPECT_EQ (nonFinite, 0) << "of " << blocks << " blocks";
        EXPECT_EQ (plugin.getActiveEditor(), nullptr);

        // Each cycle builds the whole editor with its native windows; once warm it stays within about 150 KiB. Typefaces made
        // afresh at each opening, kept alive by those caches, grew it by 1 MiB (VST3) and 2 MiB (LV2) here.
        constexpr long boundKiB = 512;
        EXPECT_LT (growth, boundKiB) << "the heap grew by " << growth << " KiB from cycle " << warmUpCycles << " to cycle 20";
        report (label + ": editor opened, resized through " + juce::String (std::size (requests)) + " sizes in all and closed " + juce::String (cycles)
                + " times with audio running (" + juce::String (blocks) + " blocks): took sizes " + widest.describe()
                + "; heap in use grew by " + juce::String (growth) + " KiB, resident set by " + juce::String (residentGrowth) + " KiB from cycle " + juce::String (warmUpCycles) + " to 20");
    }
}

class HostedEditor : public testing::TestWithParam<const char*>
{
};

TEST_P (HostedEditor, OpensResizesAndClosesTwentyTimesWhileAudioRuns)
{
    const juce::String format = GetParam();
    auto loaded = load (format, 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    ASSERT_TRUE (loaded.instance->hasEditor());
    cycleEditorWhileAudioRuns (*loaded.instance, format);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, testing::ValuesIn (formats));

// A host offering both formats holds the VST3's library and the LV2's in one process. Once the VST3's editor had
// been opened and closed, the LV2's crashed as it was built: its strings were copied by the VST3 library's code,
// through statics the two copies shared.
TEST (BothFormatsInOneProcess, EachEditorOpensAndClosesAfterTheOther)
{
    std::vector<LoadedPlugin> loaded;

    for (const juce::String format : formats)
    {
        loaded.push_back (load (format, 48000.0, 512));
        ASSERT_NE (loaded.back().instance, nullptr) << loaded.back().error;
        cycleEditorWhileAudioRuns (*loaded.back().instance, format + ", after the other format's editor");
    }
}

namespace
{
    /** Every file named `fileName` this process has loaded as a shared library: the copies of a library it holds. */
    juce::StringArray loadedCopiesOf (const juce::String& fileName)
    {
        struct Search
        {
            juce::String fileName;
            juce::StringArray found;
        } search { fileName, {} };

        dl_iterate_phdr (
            [] (dl_phdr_info* info, size_t, void* data) {
                auto& s = *static_cast<Search*> (data);
                const juce::String path (info->dlpi_name);
                if (juce::File::isAbsolutePath (path) && juce::File (path).getFileName() == s.fileName)
                    s.found.addIfNotAlreadyThere (path);
                return 0;
            },
            &search);

        return search.found;
    }
}

// Two installed copies of the bundle, the host's instance made by one copy's library and its UI by the other's: lilv
// keeps both manifests, takes the plug-in's library from the copy whose path sorts first and the UI's from any copy
// declaring one, between equal copies at random. Declaring the UI in the second copy only makes the pairing certain.
TEST (TwoLv2Copies, EditorOpensAndClosesTwentyTimesWhenTheUiComesFromTheOtherCopy)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvel-two-copies", {}, false);
    ASSERT_TRUE (folder.createDirectory());
    const struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { folder };

    const auto first = folder.getChildFile ("a/Corvel.lv2"), second = folder.getChildFile ("b/Corvel.lv2");
    ASSERT_TRUE (lv2Bundle().copyDirectoryTo (first));
    ASSERT_TRUE (lv2Bundle().copyDirectoryTo (second));

    const auto manifest = first.getChildFile ("manifest.ttl");
    const auto text = manifest.loadFileAsString();
    const auto ui = text.indexOf ("<" CORVEL_LV2_URI ":UI>");
    const auto end = text.indexOf (ui, " .\n");
    ASSERT_TRUE (ui >= 0 && end > ui) << "no UI in " << manifest.getFullPathName();
    ASSERT_TRUE (manifest.replaceWithText (text.replaceSection (ui, end + 3 - ui, {})));

    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::LV2PluginFormat());
    auto& format = *manager.getFormat (0);
    format.searchPathsForPlugins (juce::FileSearchPath (first.getParentDirectory().getFullPathName() + ";" + second.getParentDirectory().getFullPathName()),
                                  false, false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVEL_LV2_URI);
    ASSERT_FALSE (found.isEmpty());
    juce::String error;
    auto plugin = manager.createPluginInstance (*found[0], 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());

    cycleEditorWhileAudioRuns (*plugin, "LV2, UI of another copy");

    // An installed package's copy on the default path may serve the UI instead: still another copy.
    const auto libraries = first.findChildFiles (juce::File::findFiles, false, "*.so");
    ASSERT_EQ (libraries.size(), 1);
    const auto loaded = loadedCopiesOf (libraries[0].getFileName());
    EXPECT_GE (loaded.size(), 2) << "the host did not pair two copies, it loaded " << loaded.joinIntoString (", ");
}
