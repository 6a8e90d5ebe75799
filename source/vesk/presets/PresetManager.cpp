/*
 * Keeps a numbered list of the preset files in a factory folder and a user folder, applies preset
 * trees to an AudioProcessorValueTreeState, and tracks whether the parameters still match the
 * selected preset. A rescan walks both folders into presetList, reading only each file's root
 * attributes, and hands out consecutive ids. It then finds the selected file again by its path.
 * Loading reads a file, merges its tree into the state and clears the dirty flag. Later writes of
 * "value" into the state, reported through the ValueTree listener, set the flag again; writes from
 * other threads are judged later through the AsyncUpdater. The scan, selection and dirty-flag code
 * all share selectedPresetId and selectedPresetPath.
 */
#include "vesk/presets/PresetManager.h"
#include "vesk/presets/ParameterValues.h"
#include "vesk/presets/PresetXml.h"

#include "vesk/dsp/ApproximatelyEqual.h"
#include "vesk/files/FaultLog.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace vesk
{
namespace
{
    namespace ids
    {
        const juce::Identifier factoryFolder{ "factory_folder" };
        const juce::Identifier userFolder{ "user_folder" };
        const juce::Identifier presetData{ "preset_data" };
        const juce::Identifier folderName{ "preset_folder_name" };
        const juce::Identifier presetName{ "preset_name" };
        const juce::Identifier presetFilePath{ "preset_file_path" };
        const juce::Identifier presetId{ "preset_id" };
        const juce::Identifier presetVersion{ "preset_version" };
        const juce::Identifier productName{ "product_name" };
        const juce::Identifier value{ "value" };
        const juce::Identifier id{ "id" };
        // Key used by mergeTree for a child without properties: such a child never has it, so
        // matching falls back to the child's type.
        const juce::Identifier noKey{ "***invalidPropName***" };
    } // namespace ids

    // Folders at depths 0 to 3 have their files listed; only the subfolders of a depth-3 folder
    // are left out.
    constexpr int maxScanDepth = 3;

    // An unreadable document logs its error and gives an invalid tree, which isPresetValid
    // rejects, so the file gets no id.
    juce::ValueTree treeOf (const PresetDocument& document)
    {
        if (document.xml == nullptr)
        {
            logFault (document.error);
            return {};
        }

        return juce::ValueTree::fromXml (*document.xml);
    }

    // Links and "." segments resolve to one path, so two routes to the same folder compare equal;
    // when resolving fails, the unresolved full path is used.
    juce::String canonicalPath (const juce::File& folder)
    {
        std::error_code error;
        const auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? folder.getFullPathName() : juce::String (path.string());
    }

    // Both vars go through double to float, so values are compared at float precision.
    bool valuesEqual (const juce::var& a, const juce::var& b)
    {
        return approximatelyEqual (static_cast<float> (static_cast<double> (a)),
                                   static_cast<float> (static_cast<double> (b)));
    }

    // Gives updatePresetLists a top-level folder node even when the scan appended none because the
    // folder held no valid presets.
    juce::ValueTree firstChildOrAppend (juce::ValueTree& parent, const juce::Identifier& type)
    {
        auto node = parent.getChildWithName (type);

        if (!node.isValid())
        {
            node = juce::ValueTree (type);
            parent.appendChild (node, nullptr);
        }

        return node;
    }
} // namespace

PresetManager::PresetListener::~PresetListener() = default;

// GCC 12 takes the iterator that JUCE 7's ListenerList keeps during a call for a dangling
// pointer; the list removes it again before the call returns.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
template <typename Callback>
void PresetManager::callListeners (Callback&& callback)
{
    listeners.call (std::forward<Callback> (callback));
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==============================================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state,
                              ProductInfo product,
                              juce::String extension,
                              config::Registry registry)
    : PresetManager (state, std::move (product), std::move (extension), std::move (registry), std::nullopt)
{
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state,
                              ProductInfo product,
                              juce::String extension,
                              config::Registry registry,
                              PresetFolders folders)
    : PresetManager (state, std::move (product), std::move (extension), std::move (registry), std::optional (folders))
{
}

// The user folder is created before the first scan so it can be listed; the listener is added
// last, so the property writes and scan done here cannot mark anything modified.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state,
                              ProductInfo product,
                              juce::String extension,
                              config::Registry registry,
                              std::optional<PresetFolders> folders)
    : treeState (state)
    , config (std::move (registry))
    , productInfo (std::move (product))
    , presetExtension (std::move (extension))
    , folderOverride (std::move (folders))
{
    const auto userFolder = getUserPresetFolder();

    if (userFolder.getFullPathName().isNotEmpty() && !userFolder.exists())
        userFolder.createDirectory();

    initialiseStateProperties();
    updatePresetLists (juce::dontSendNotification);
    treeState.state.addListener (this);
}

PresetManager::~PresetManager()
{
    // A pending async update would otherwise run handleAsyncUpdate on an object being destroyed.
    cancelPendingUpdate();
    treeState.state.removeListener (this);
    // Weak references to this manager turn null from here on.
    masterReference.clear();
    clearPresetList();
}

// Overwrites any value already on the state's root with the registry default, as a string.
void PresetManager::initialiseStateProperties()
{
    for (const auto& entry : config)
        if (entry->isStateProperty())
            treeState.state.setProperty (juce::Identifier (entry->name.c_str()),
                                         juce::String::fromUTF8 (entry->defaultValue.c_str()),
                                         nullptr);
}

//==============================================================================================
juce::File PresetManager::getFactoryPresetFolder() const
{
    return folderOverride.has_value() ? folderOverride->factory : getDefaultPresetFolders (productInfo).factory;
}

juce::File PresetManager::getUserPresetFolder() const
{
    return folderOverride.has_value() ? folderOverride->user : getDefaultPresetFolders (productInfo).user;
}

juce::String PresetManager::getPresetVersionText() const
{
    return presetVersion >= 0 ? juce::String (presetVersion) : productInfo.version;
}

//==============================================================================================
void PresetManager::clearPresetList()
{
    // Removed back to front so the remaining indices stay valid; clearing in place keeps the tree
    // that copies of getPresetList() share.
    for (auto i = presetList.getNumChildren(); --i >= 0;)
        presetList.removeChild (i, nullptr);

    for (auto i = presetList.getNumProperties(); --i >= 0;)
        presetList.removeProperty (presetList.getPropertyName (i), nullptr);
}

void PresetManager::updatePresetLists (juce::NotificationType notification)
{
    clearPresetList();
    // One set for both folders: a user folder that resolves to the factory folder adds nothing a
    // second time.
    scannedFolders.clear();

    // Factory ids start at 1 because "Initialize" takes 0.
    const auto factoryCount = scanPresetFolder (getFactoryPresetFolder(), 1, presetList, true, 0);

    auto factoryNode = firstChildOrAppend (presetList, ids::factoryFolder);
    factoryNode.setProperty (ids::folderName, "Factory", nullptr);

    juce::ValueTree initialize (ids::presetData);
    initialize.setProperty (ids::presetName, "Initialize", nullptr);
    initialize.setProperty (ids::presetId, 0, nullptr);
    // Inserted at index 0 so "Initialize" shows before every factory preset.
    factoryNode.addChild (initialize, 0, nullptr);

    // A missing factory folder gives -1 and an empty one 0, and both start user ids at 1; 5
    // factory presets give ids 1 to 5 and a first user id of 6.
    firstUserPresetId = factoryCount >= 1 ? factoryCount + 1 : 1;

    const auto userFolder = getUserPresetFolder();

    if (userFolder.getFullPathName().isNotEmpty() && userFolder.exists())
    {
        const auto userCount = scanPresetFolder (userFolder, firstUserPresetId, presetList, false, 0);
        // Added even when no user preset was found, so an existing user folder always shows as
        // "User".
        firstChildOrAppend (presetList, ids::userFolder).setProperty (ids::folderName, "User", nullptr);
        // A user path that exists but is not a folder scans as -1 and counts as 0.
        userPresetCount = juce::jmax (0, userCount);
    }
    else
    {
        userPresetCount = 0;
    }

    // Cleared again so the next rescan starts from an empty set.
    scannedFolders.clear();
    restoreSelectionAfterRescan();

    if (notification != juce::dontSendNotification)
        callListeners ([] (PresetListener& l) { l.presetListChanged(); });
}

void PresetManager::restoreSelectionAfterRescan()
{
    // "Initialize" has no file, so its id 0 stays selected through a rescan.
    if (selectedPresetPath.isEmpty())
        return;

    const auto node = findPresetNode (ids::presetFilePath, selectedPresetPath);

    if (node.isValid())
    {
        // The id is read again because a rescan may renumber: one new factory preset moves every
        // user id up by one.
        selectedPresetId = static_cast<int> (node.getProperty (ids::presetId, -1));
        return;
    }

    // The file is gone, and with it the preset the selection named.
    selectedPresetId = -1;
    selectedPresetPath.clear();
}

// Returns -1 for an invalid folder or parent, 0 for a folder already seen, and otherwise the
// number of valid presets in the folder and its subfolders.
int PresetManager::scanPresetFolder (
    const juce::File& folder, int firstId, juce::ValueTree parent, bool factory, int depth)
{
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory() || !parent.isValid())
        return -1;

    // A link back to a folder already listed would list its presets again, and links to
    // "." would multiply them at every level.
    const auto identity = canonicalPath (folder);
    if (std::find (scannedFolders.begin(), scannedFolders.end(), identity) != scannedFolders.end())
        return 0;
    scannedFolders.push_back (identity);

    // Nested folders get the same node type as the top one, but only the node appended to
    // presetList itself is found by firstChildOrAppend.
    juce::ValueTree node (factory ? ids::factoryFolder : ids::userFolder);
    // A folder name's text from its last dot on is dropped from the shown name.
    node.setProperty (ids::folderName, folder.getFileNameWithoutExtension(), nullptr);

    int count = 0;
    // The folder's own files take ids before its subfolders: 2 files with firstId 1 get 1 and 2,
    // and the first subfolder starts at 3.
    addFilesOfFolder (folder, firstId, node, count);

    if (depth < maxScanDepth)
    {
        for (const auto& subfolder : folder.findChildFiles (juce::File::findDirectories, false, "*"))
        {
            // A subfolder that vanished since the listing holds no presets; counting its -1
            // would shift every later id onto the wrong file.
            count += juce::jmax (0, scanPresetFolder (subfolder, firstId + count, node, factory, depth + 1));
        }
    }

    // A folder with no valid preset anywhere below it is left out of the list.
    if (node.getNumChildren() > 0)
        parent.appendChild (node, nullptr);

    return count;
}

void PresetManager::addFilesOfFolder (const juce::File& folder, int firstId, juce::ValueTree& node, int& count)
{
    // Only direct children whose names end in "." plus the extension are read.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*." + presetExtension))
    {
        // The list needs the root's attributes only; the whole file is read when it is loaded.
        const auto preset = treeOf (readPresetHeader (file));

        // An invalid file is skipped without taking an id, so the ids stay contiguous.
        if (!isPresetValid (preset))
            continue;

        juce::ValueTree data (ids::presetData);
        data.setProperty (ids::presetName, preset.getProperty (ids::presetName, "No Name").toString(), nullptr);
        data.setProperty (ids::presetFilePath, file.getFullPathName(), nullptr);
        data.setProperty (ids::presetId, firstId + count, nullptr);
        node.appendChild (data, nullptr);
        ++count;
    }
}

//==============================================================================================
bool PresetManager::isPresetValid (const juce::ValueTree& preset) const
{
    // Covers the invalid tree that treeOf returns for an unreadable file.
    if (!preset.isValid())
        return false;

    if (checkProductName)
    {
        const auto name = preset.getProperty (ids::productName).toString();

        if (name != productInfo.name)
        {
            logFault ("Product name mismatch. [" + name + "] should have been [" + productInfo.name + "]");
            return false;
        }

        // A preset without "preset_version" is checked as version "0".
        if (!isPresetVersionSupported (preset.getProperty (ids::presetVersion, "0").toString()))
            return false;
    }

    return preset.hasProperty (ids::presetName) && preset.getProperty (ids::presetName).toString().isNotEmpty();
}

// Accepts every version; a subclass can override it to refuse some.
bool PresetManager::isPresetVersionSupported (const juce::String&) const
{
    return true;
}

bool PresetManager::applyPresetState (juce::ValueTree preset)
{
    // Nothing has been changed yet when validation fails, which is what lets the caller report
    // "nothing changed".
    if (!isPresetValid (preset))
        return false;

    // The ValueTree shares its object with the caller's tree, so these removals show there too;
    // once removed, the preset attributes cannot be merged onto the state's root.
    preset.removeProperty (ids::presetName, nullptr);
    preset.removeProperty (ids::presetVersion, nullptr);
    preset.removeProperty (ids::productName, nullptr);
    replaceUnusableValuesWithDefaults (preset, treeState);

    // A change not yet written into the state would otherwise survive the merge (the entry
    // still holds the preset's value, so setting it changes nothing) and be written later.
    treeState.copyState();
    mergeParameters (preset);
    writeStateValuesToParameters (treeState);
    return true;
}

void PresetManager::mergeParameters (const juce::ValueTree& preset)
{
    // A handle to the live state, so the writes below reach the value tree state.
    auto state = treeState.state;

    for (int i = 0; i < preset.getNumProperties(); ++i)
    {
        const auto name = preset.getPropertyName (i);
        // Every remaining root attribute of the preset is copied, including ones the state did not
        // have.
        state.setProperty (name, preset.getProperty (name), nullptr);
    }

    // Indexed once, so a preset with many entries merges in n log n, not n squared.
    std::map<juce::String, juce::ValueTree> entries;
    // Only entries with an "id" are indexed; with duplicate ids, emplace keeps the first.
    for (const auto& entry : state)
        if (entry.hasProperty (ids::id))
            entries.emplace (entry.getProperty (ids::id).toString(), entry);

    for (const auto& child : preset)
    {
        const auto found = entries.find (child.getProperty (ids::id).toString());

        // A preset entry with no id, or with an id the state lacks, is dropped: the merge never
        // adds entries.
        if (!child.hasProperty (ids::id) || found == entries.end())
            continue;

        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            found->second.setProperty (name, child.getProperty (name), nullptr);
        }
    }
}

void PresetManager::mergeTree (const juce::ValueTree& source, juce::ValueTree destination, int depth)
{
    // Depth 0 copies the root's properties only (its children are called with -1 and return here);
    // depth 1 also merges each matching child's properties.
    if (depth < 0)
        return;

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);
        destination.setProperty (name, source.getProperty (name), nullptr);
    }

    for (const auto& child : source)
    {
        const auto key = child.hasProperty (ids::id) ? ids::id
            : child.getNumProperties() > 0           ? child.getPropertyName (0)
                                                     : ids::noKey;
        const auto value = child.getProperty (key);

        juce::ValueTree target;

        if (child.hasProperty (key))
        {
            // The first destination child whose key value is equal wins; destination children
            // matched by no source child stay as they were.
            for (const auto& candidate : destination)
            {
                if (candidate.hasProperty (key) && candidate.getProperty (key) == value)
                {
                    target = candidate;
                    break;
                }
            }
        }
        else
        {
            target = destination.getChildWithName (child.getType());
        }

        if (target.isValid())
            mergeTree (child, target, depth - 1);
    }
}

juce::ValueTree PresetManager::getCurrentState()
{
    // copyState writes pending parameter values into the state before copying.
    return treeState.copyState();
}

//==============================================================================================
bool PresetManager::loadStateFromXml (const juce::XmlElement* xml)
{
    // Null returns before anything is applied, so the flag and the listeners stay untouched.
    if (xml == nullptr)
        return false;

    if (!applyPresetState (juce::ValueTree::fromXml (*xml)))
        return false;

    // The value tree state writes back every value its parameter rounded, snapped or clamped.
    // Left to its timer, those writes would arrive after the flag is cleared and mark the
    // preset just loaded as modified; flushed now, they arrive while it is still set.
    treeState.copyState();

    // Not sent because presetLoaded follows, and listeners learn of the load from it.
    setPresetDirty (false, juce::dontSendNotification);
    callListeners ([] (PresetListener& l) { l.presetLoaded(); });
    return true;
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto document = readPresetDocument (file);

    // The reason comes from the document, because readPresetDocument reports it rather than
    // logging it.
    if (document.xml == nullptr)
    {
        logFault (document.error);
        return false;
    }

    if (!loadStateFromXml (document.xml.get()))
    {
        logFault ("Preset file [" + file.getFullPathName() + "] is not a valid preset");
        return false;
    }

    // A file outside the listed folders is applied and its dirty flag cleared, but the previous
    // selection stays.
    selectPresetFile (file);
    return true;
}

void PresetManager::selectPresetFile (const juce::File& file)
{
    const auto node = findPresetNode (ids::presetFilePath, file.getFullPathName());

    if (!node.isValid())
        return;

    const auto presetId = static_cast<int> (node.getProperty (ids::presetId, -1));

    if (presetId >= 0)
        setSelectedPresetIndex (presetId, juce::sendNotification);
}

bool PresetManager::loadPreset (int presetId)
{
    // Every id except 0 needs a listed file; an unknown id gives no file and returns before
    // anything changes.
    if (presetId != 0)
    {
        const auto file = getPresetFile (presetId);

        if (!file.has_value() || !loadPresetFile (*file))
            return false;

        setSelectedPresetIndex (presetId, juce::sendNotification);
        return true;
    }

    for (const auto& entry : config)
    {
        // Registry entries that name no parameter, such as state properties, are not reset.
        if (auto* parameter = treeState.getParameter (juce::String::fromUTF8 (entry->name.c_str())))
        {
            // Wrapped in a gesture so a host records each reset as a single change.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }

    // Written into the state now, while the old selection still counts as modified.
    treeState.copyState();
    setPresetDirty (false, juce::sendNotification);
    setSelectedPresetIndex (0, juce::sendNotification);
    return true;
}

std::optional<juce::File> PresetManager::getPresetFile (int presetId) const
{
    // Folder nodes carry no "preset_id", so only preset entries can match.
    const auto node = findPresetNode (ids::presetId, presetId);

    if (!node.isValid())
        return std::nullopt;

    const auto path = node.getProperty (ids::presetFilePath).toString();

    // "Initialize" has no "preset_file_path"; its empty text is not an absolute path, so it gives
    // no file.
    if (!juce::File::isAbsolutePath (path))
        return std::nullopt;

    return juce::File (path);
}

juce::ValueTree PresetManager::findPresetNode (const juce::Identifier& property, const juce::var& value) const
{
    // Walked with an explicit stack rather than recursion; the root itself is checked first.
    std::vector<juce::ValueTree> stack{ presetList };

    while (!stack.empty())
    {
        auto node = stack.back();
        stack.pop_back();

        if (node.hasProperty (property) && node.getProperty (property) == value)
            return node;

        for (const auto& child : node)
            stack.push_back (child);
    }

    return {};
}

//==============================================================================================
void PresetManager::setSelectedPresetIndex (int presetId, juce::NotificationType notification)
{
    const auto file = getPresetFile (presetId);
    // The path is refreshed even when the id is unchanged, so a rescan finds the right file; an id
    // with no file leaves it empty.
    selectedPresetPath = file.has_value() ? file->getFullPathName() : juce::String();

    if (selectedPresetId == presetId)
        return;

    selectedPresetId = presetId;

    if (notification != juce::dontSendNotification)
        callListeners ([] (PresetListener& l) { l.presetStatusChanged(); });
}

void PresetManager::setPresetDirty (bool dirty, juce::NotificationType notification)
{
    // Unchanged flags send nothing, so listeners hear only real changes.
    if (presetDirty == dirty)
        return;

    presetDirty = dirty;

    if (notification != juce::dontSendNotification)
        callListeners ([] (PresetListener& l) { l.presetStatusChanged(); });
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only writes of "value" are judged; once the preset is dirty, nothing here clears it again,
    // only a load does.
    if (property != ids::value || presetDirty)
        return;

    // Written from a host's thread (a state restore): judged on the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        triggerAsyncUpdate();
        return;
    }

    // With a file preset selected, or none (-1), any value change marks it modified at once, even
    // a change back to the preset's value. With "Initialize", only a value that differs from its
    // registry default does.
    if (selectedPresetId != 0 || differsFromInitialize (tree))
        setPresetDirty (true, juce::sendNotification);
}

void PresetManager::valueTreeRedirected (juce::ValueTree&)
{
    // A restored state replaced every value at once, from whatever thread the host used.
    triggerAsyncUpdate();
}

void PresetManager::handleAsyncUpdate()
{
    // Unlike a single change, this compares the whole state, so a restored state equal to the
    // preset keeps it unmodified.
    if (!presetDirty && !stateEqualsSelectedPreset())
        setPresetDirty (true, juce::sendNotification);
}

bool PresetManager::stateEqualsSelectedPreset()
{
    const auto state = treeState.copyState();

    // "Initialize" is judged by the registry defaults, not by a file.
    if (selectedPresetId == 0)
        return stateEqualsInitialize (state);

    const auto file = getPresetFile (selectedPresetId);
    // No selection (-1) or an unlisted id counts as different, so the preset shows as modified.
    if (!file.has_value())
        return false;

    // The file is read again from disk; a file that has become unreadable counts as different.
    const auto document = readPresetDocument (*file);
    return document.xml != nullptr && stateEqualsPreset (state, juce::ValueTree::fromXml (*document.xml));
}

bool PresetManager::stateEqualsPreset (const juce::ValueTree& state, const juce::ValueTree& preset) const
{
    std::map<juce::String, juce::var> values;
    // State entries without "id" are keyed by empty text.
    for (const auto& entry : state)
        values.emplace (entry.getProperty (ids::id).toString(), entry.getProperty (ids::value));

    for (const auto& entry : preset)
    {
        const auto found = values.find (entry.getProperty (ids::id).toString());

        // Only entries present in both trees are compared, and a preset value that is not usable
        // is skipped, since applying it gave the parameter its default: state gain 0.5 against
        // preset gain 0.5 is equal, whatever other entries the state has.
        if (found != values.end() && entry.hasProperty (ids::value)
            && isUsableParameterValue (entry.getProperty (ids::value))
            && !valuesEqual (found->second, entry.getProperty (ids::value)))
            return false;
    }

    return true;
}

bool PresetManager::stateEqualsInitialize (const juce::ValueTree& state) const
{
    for (const auto& entry : state)
        if (differsFromInitialize (entry))
            return false;

    return true;
}

bool PresetManager::differsFromInitialize (const juce::ValueTree& entry) const
{
    const auto* candidate = config.find (entry.getProperty (ids::id).toString().toStdString());

    // Entries the registry does not know never count as changed.
    if (candidate == nullptr)
        return false;

    // The default is stored as text and compared as a number: "0.5" is read as 0.5.
    const auto initial = juce::String::fromUTF8 (candidate->defaultValue.c_str()).getDoubleValue();
    return !valuesEqual (entry.getProperty (ids::value), initial);
}

void PresetManager::addListener (PresetListener* listener)
{
    listeners.add (listener);
}

void PresetManager::removeListener (PresetListener* listener)
{
    listeners.remove (listener);
}
} // namespace vesk
