#pragma once

#include "vesk/config/Registry.h"
#include "vesk/presets/PresetFolders.h"
#include "vesk/presets/ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace vesk
{
/** The non-visual half of the preset system: it lists the presets of a factory folder and a
    user folder, numbers them, validates preset files, merges them into a plug-in's parameter
    state and tracks whether the parameters still equal the selected preset.

    Ids: 0 is the built-in "Initialize"; factory presets follow from 1 in scan order, user
    presets from getFirstUserPresetId(). A rescan renumbers.

    A preset file is the parameter state tree written as XML, with "preset_version",
    "product_name" and "preset_name" on its root. Writing and deleting one is PresetFiles' work; see
    getCurrentState() and getPresetVersionText().

    The selection follows its file: a rescan that renumbers the list keeps the same file
    selected, and clears the selection when the file is gone.

    Message thread only, but for one thing: a host may replace the state tree from its own
    thread. What the tree then tells the manager (the new tree, values written into it) is
    looked at later on the message thread, where the preset shows as modified unless the
    parameters still equal it. Its listener list has no lock. Never call it from the audio
    thread (it reads files and allocates).
*/
class PresetManager : private juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    /** Told synchronously, on the calling thread, for every notification that is sent. */
    class PresetListener
    {
    public:
        PresetListener() = default;
        PresetListener (const PresetListener&) = default;
        PresetListener& operator= (const PresetListener&) = default;
        virtual ~PresetListener();
        /** The preset list was rescanned. */
        virtual void presetListChanged() = 0;
        /** The selection or the dirty flag changed. */
        virtual void presetStatusChanged() = 0;
        /** A preset document was applied. */
        virtual void presetLoaded() {}
    };

    /** A manager on the platform's default preset folders (see getDefaultPresetFolders).
        Creates the user folder when missing, scans both folders and starts listening to the
        state tree.
    */
    PresetManager (juce::AudioProcessorValueTreeState& state,
                   ProductInfo product,
                   juce::String extension,
                   config::Registry registry);

    /** The same on the given folders instead of the platform's defaults. */
    PresetManager (juce::AudioProcessorValueTreeState& state,
                   ProductInfo product,
                   juce::String extension,
                   config::Registry registry,
                   PresetFolders folders);

    ~PresetManager() override;

    //==========================================================================================
    /** Validates the preset tree, strips its three preset attributes (from the caller's tree)
        and merges the rest into the parameter state: the root's attributes onto the state's
        root, and each parameter entry's value into the state's entry with the same "id".
        Entries for no known parameter are ignored; a value that is not a finite number gives
        the parameter its default. Pending parameter changes are written into the state first,
        so that the preset's values replace them.
        Returns false, changing nothing, when the tree is not a valid preset.
    */
    virtual bool applyPresetState (juce::ValueTree preset);

    /** A deep copy of the parameter state after pending parameter values were written into it. */
    virtual juce::ValueTree getCurrentState();

    /** The hook validation asks (only while the product name is checked); accepts every version. */
    virtual bool isPresetVersionSupported (const juce::String& version) const;

    //==========================================================================================
    /** Rescans both folders into the preset list; then tells presetListChanged unless told
        juce::dontSendNotification.
    */
    void updatePresetLists (juce::NotificationType notification);

    /** Applies "Initialize" (id 0: every parameter of the registry to its default) or the
        listed file with that id, and selects it. False, with nothing changed (selection and
        dirty flag included), when the id has no file or the file cannot be read or is not a
        valid preset; a fault line then says why.
    */
    bool loadPreset (int presetId);

    /** Reads and applies one preset file from anywhere (files over the preset size limit, and
        anything but a regular file, are refused); selects it when it is listed. False, with
        nothing changed, when the file could not be read or is not a valid preset.
    */
    bool loadPresetFile (const juce::File& file);

    /** Applies a parsed preset document, writes the parameters' resulting values into the
        state at once, clears the dirty flag without telling anyone, then tells presetLoaded.
        False, with nothing changed, for null or a document that is not a valid preset.
    */
    bool loadStateFromXml (const juce::XmlElement* xml);

    /** Selects the listed preset with that file's full path; other files change nothing. */
    void selectPresetFile (const juce::File& file);

    void setSelectedPresetIndex (int presetId, juce::NotificationType notification);
    void setPresetDirty (bool dirty, juce::NotificationType notification);

    /** A valid preset has a non-empty "preset_name"; while the product name is checked it must
        also carry this product's name and a supported version.
    */
    bool isPresetValid (const juce::ValueTree& preset) const;

    /** The file of a listed preset; none for "Initialize" or an unknown id. */
    std::optional<juce::File> getPresetFile (int presetId) const;

    /** The first node of the preset list, depth first, whose property equals the value, or an
        invalid tree.
    */
    juce::ValueTree findPresetNode (const juce::Identifier& property, const juce::var& value) const;

    juce::File getFactoryPresetFolder() const;
    juce::File getUserPresetFolder() const;

    //==========================================================================================
    /** Copies the source's properties onto the destination and merges each source child into
        the destination child with the same value of its key, down to the given depth. The key
        is "id" when the child has one (attribute order carries no meaning in XML), otherwise
        its first property. A child without properties falls back to the first destination
        child of its type. A child whose key matches nothing is ignored: it can neither
        overwrite an unrelated entry nor pile up in the destination.
    */
    static void mergeTree (const juce::ValueTree& source, juce::ValueTree destination, int depth);

    void addListener (PresetListener* listener);
    void removeListener (PresetListener* listener);

    //==========================================================================================
    const juce::ValueTree& getPresetList() const noexcept { return presetList; }
    int getSelectedPresetId() const noexcept { return selectedPresetId; }
    bool isPresetDirty() const noexcept { return presetDirty; }
    int getFirstUserPresetId() const noexcept { return firstUserPresetId; }
    int getUserPresetCount() const noexcept { return userPresetCount; }
    const juce::String& getPresetExtension() const noexcept { return presetExtension; }
    const config::Registry& getConfig() const noexcept { return config; }
    const ProductInfo& getProductInfo() const noexcept { return productInfo; }

    /** The "preset_version" text a preset file gets: the numeric preset version when it is 0 or
        more, otherwise the product's version.
    */
    juce::String getPresetVersionText() const;

protected:
    /** Numeric preset format version; -1 means none. */
    int presetVersion = -1;
    /** When set, validation compares "product_name" and asks isPresetVersionSupported. */
    bool checkProductName = false;

private:
    PresetManager (juce::AudioProcessorValueTreeState& state,
                   ProductInfo product,
                   juce::String extension,
                   config::Registry registry,
                   std::optional<PresetFolders> folders);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;

    int scanPresetFolder (const juce::File& folder, int firstId, juce::ValueTree parent, bool factory, int depth);
    void addFilesOfFolder (const juce::File& folder, int firstId, juce::ValueTree& node, int& count);
    void mergeParameters (const juce::ValueTree& preset);
    void restoreSelectionAfterRescan();
    bool stateEqualsSelectedPreset();
    bool stateEqualsPreset (const juce::ValueTree& state, const juce::ValueTree& preset) const;
    bool stateEqualsInitialize (const juce::ValueTree& state) const;
    template <typename Callback>
    void callListeners (Callback&& callback);
    void clearPresetList();
    void initialiseStateProperties();
    bool differsFromInitialize (const juce::ValueTree& entry) const;

    juce::AudioProcessorValueTreeState& treeState;
    juce::ValueTree presetList{ "preset_list" };
    config::Registry config;
    ProductInfo productInfo;
    juce::ListenerList<PresetListener> listeners;
    juce::String presetExtension;
    int selectedPresetId = -1;
    int userPresetCount = 0;
    int firstUserPresetId = -1;
    bool presetDirty = true;
    std::optional<PresetFolders> folderOverride;
    // The file of the selected preset, so that a rescan can find it again.
    juce::String selectedPresetPath;
    // Folders already scanned in this rescan: links must not list a folder twice.
    std::vector<juce::String> scannedFolders;

    juce::WeakReference<PresetManager>::Master masterReference;
    friend class juce::WeakReference<PresetManager>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace vesk
