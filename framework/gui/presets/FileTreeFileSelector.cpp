/*
 * Finds and selects a file's item in a juce::FileTreeComponent whose folders are scanned in the
 * background, so deep items may not exist yet. findItem walks from the root only through items
 * that are the target or one of its ancestors. SelectDeeplyNestedFile repeats step on a timer:
 * each step opens the next closed folder on the path and returns so its scan can start, until the
 * target's item exists and is selected or the deadline passes; finish then reports the outcome
 * through onDone.
 */
#include "framework/gui/presets/FileTreeFileSelector.h"

namespace skelda
{
    namespace
    {
        // A file tree names each item by its full path.
        juce::File fileOf (juce::TreeViewItem& item) { return juce::File (item.getUniqueName()); }

        // Returns the first child that is the file itself or, when ancestorWanted, a folder
        // containing it; null when no such child exists yet, for example because the parent's scan
        // has not delivered it.
        juce::TreeViewItem* childShowing (juce::TreeViewItem& parent, const juce::File& file, bool ancestorWanted)
        {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
                if (auto* child = parent.getSubItem (i))
                    if (const auto f = fileOf (*child); f == file || (ancestorWanted && file.isAChildOf (f)))
                        return child;

            return nullptr;
        }
    }

    juce::TreeViewItem* FileTreeFileSelector::findItem (juce::TreeView& tree, const juce::File& file)
    {
        // Each pass goes one level deeper; it ends with null when the current item is neither the
        // file nor an ancestor of it, or when the next level on the path is not in the tree yet.
        auto* item = tree.getRootItem();

        while (item != nullptr)
        {
            if (fileOf (*item) == file)
                return item;

            if (! file.isAChildOf (fileOf (*item)))
                return nullptr;

            item = childShowing (*item, file, true);
        }

        return nullptr;
    }

    // The deadline is fixed at construction; a negative giveUpAfterMs counts as zero, so the first
    // tick gives up unless it already selects.
    FileTreeFileSelector::SelectDeeplyNestedFile::SelectDeeplyNestedFile (juce::FileTreeComponent& t, const juce::File& file,
                                                                          std::function<void (bool)> done, int intervalMs, int giveUpAfterMs)
        : tree (&t),
          target (file),
          onDone (std::move (done)),
          deadline (juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, giveUpAfterMs))
    {
        // At least 1 ms, so a zero or negative interval still runs the timer.
        startTimer (juce::jmax (1, intervalMs));
    }

    FileTreeFileSelector::SelectDeeplyNestedFile::~SelectDeeplyNestedFile()
    {
        stopTimer();
    }

    bool FileTreeFileSelector::SelectDeeplyNestedFile::step()
    {
        if (tree == nullptr)
            return false;

        auto* item = tree->getRootItem();

        // A root that is neither the target nor above it can never lead to it.
        if (item == nullptr || ! (fileOf (*item) == target || target.isAChildOf (fileOf (*item))))
            return false;

        // Walk down as far as the scanned levels go, opening each folder on the way so that its scan starts.
        while (fileOf (*item) != target)
        {
            if (! item->isOpen())
            {
                item->setOpen (true);
                // Returns right after opening, since the children arrive from the scan later; a
                // following tick looks for them.
                return false;
            }

            auto* next = childShowing (*item, target, true);

            if (next == nullptr)
                return false;

            item = next;
        }

        // The second argument deselects every other item first, so only the target stays selected.
        item->setSelected (true, true);
        tree->scrollToKeepItemVisible (item);
        return true;
    }

    void FileTreeFileSelector::SelectDeeplyNestedFile::timerCallback()
    {
        if (step())
            finish (true);
        else if (tree == nullptr || (juce::int32) (juce::Time::getMillisecondCounter() - deadline) >= 0)
            finish (false);
    }

    void FileTreeFileSelector::SelectDeeplyNestedFile::finish (bool selected)
    {
        // Stopping first makes isPending read false inside the callback, and no further tick
        // follows even if the callback keeps this selector alive.
        stopTimer();

        // The callback may delete this selector: nothing of it is touched afterwards.
        if (auto callback = onDone)
            callback (selected);
    }
}
