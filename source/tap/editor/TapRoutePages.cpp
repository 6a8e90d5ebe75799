/*
 * Builds the tab pages of the tap details. The base constructor puts a content component inside a
 * viewport that scrolls only sideways. Each subclass constructor then calls addStrip once per
 * route. resized places the strips stripWidth apart on content made wide enough for
 * getNumStripsForWidth strips. The input and feedback pages take their channels from the main
 * input or output bus, and the matrix page takes them from the processor's tap list.
 */
#include "tap/editor/TapRoutePages.h"

#include "tap/TapDelayProcessor.h"

namespace tap
{
namespace
{
    const juce::Colour channelStripColour (0xff555555);

    constexpr int longNameLength = 9;

    // Bus 0 is the main bus; isInput picks the input or the output side.
    juce::AudioChannelSet getMainBusLayout (const TapDelayProcessor& processor, bool isInput)
    {
        return processor.getChannelLayoutOfBus (isInput, 0);
    }
} // namespace

TapRoutePage::TapRoutePage (TapDelayProcessor& owner, int selectedTap)
    : processor (owner)
    , tapIndex (selectedTap)
{
    // With false the viewport does not delete content, which stays a member of this page.
    viewport.setViewedComponent (&content, false);
    // Only the horizontal bar is shown. The final false flags stop scrolling in either direction
    // without a bar, so the page scrolls only sideways.
    viewport.setScrollBarsShown (false, true, false, false);
    addAndMakeVisible (viewport);
}

TapRoutePage::~TapRoutePage() = default;

juce::String TapRoutePage::getChannelStripName (const juce::AudioChannelSet& channelSet, int channel)
{
    const auto type = channelSet.getTypeOfChannel (channel);
    const auto name = juce::AudioChannelSet::getChannelTypeName (type);

    // The cut-off is 9 characters: a 4-character type name is kept as it is, and a 12-character
    // one is replaced by its abbreviation.
    return name.length() >= longNameLength ? juce::AudioChannelSet::getAbbreviatedChannelTypeName (type) : name;
}

void TapRoutePage::addStrip (const juce::String& name, juce::Colour colour, const TapRoute& route)
{
    // A route missing either parameter gets no strip, so a strip's position in strips need not
    // equal its route index.
    if (route.gain == nullptr || route.time == nullptr)
        return;

    // The vector owns each strip, and content only shows it as a child.
    strips.push_back (std::make_unique<TapMixerItem> (processor, name, colour, *route.gain, *route.time));
    content.addAndMakeVisible (*strips.back());
}

void TapRoutePage::resized()
{
    viewport.setBounds (getLocalBounds());

    // The width follows the current layout, not the number of strips. If 2 strips were built and
    // the layout now has 6 channels, the content is 420 px wide.
    const auto contentWidth = TapMixerItem::stripWidth * getNumStripsForWidth();
    // The height leaves room for the horizontal scrollbar plus 2 px, and is clamped at 0.
    const auto contentHeight = juce::jmax (getHeight() - viewport.getScrollBarThickness() - 2, 0);
    content.setBounds (0, 0, contentWidth, contentHeight);

    for (size_t i = 0; i < strips.size(); ++i)
    {
        const auto x = TapMixerItem::stripWidth * static_cast<int> (i);
        // Each width is clipped to what remains of the content. If the content is only 70 px wide,
        // a second strip at x = 70 gets a width of 0.
        strips[i]->setBounds (x, 0, juce::jlimit (0, TapMixerItem::stripWidth, contentWidth - x), contentHeight);
    }
}

//==============================================================================================
TapInputComponent::TapInputComponent (TapDelayProcessor& owner, int selectedTap)
    : TapRoutePage (owner, selectedTap)
{
    const auto layout = getMainBusLayout (processor, true);
    auto& t = processor.getTaps()[static_cast<size_t> (tapIndex)];
    // Strips are capped at the input route count, while the width still counts every channel of
    // the layout.
    const auto numChannels = juce::jmin (layout.size(), Tap::numInputRoutes);

    // A single-channel bus shows "Input" rather than its channel type name.
    for (int c = 0; c < numChannels; ++c)
        addStrip (layout.size() == 1 ? juce::String ("Input") : getChannelStripName (layout, c),
                  channelStripColour,
                  t.inputs[static_cast<size_t> (c)]);
}

int TapInputComponent::getNumStripsForWidth() const
{
    return getMainBusLayout (processor, true).size();
}

//==============================================================================================
TapMatrixComponent::TapMatrixComponent (TapDelayProcessor& owner, int selectedTap)
    : TapRoutePage (owner, selectedTap)
{
    auto& taps = processor.getTaps();
    auto& t = taps[static_cast<size_t> (tapIndex)];

    // Both limits keep tap k's name and colour paired with this tap's route k.
    for (size_t k = 0; k < t.matrix.size() && k < taps.size(); ++k)
        addStrip (taps[k].name, taps[k].colour, t.matrix[k]);
}

int TapMatrixComponent::getNumStripsForWidth() const
{
    // The width always allows for every tap, whatever number of strips were added.
    return TapDelayProcessor::numTaps;
}

//==============================================================================================
TapFeedbackComponent::TapFeedbackComponent (TapDelayProcessor& owner, int selectedTap)
    : TapRoutePage (owner, selectedTap)
{
    const auto layout = getMainBusLayout (processor, false);
    auto& t = processor.getTaps()[static_cast<size_t> (tapIndex)];
    // Strips are capped at the feedback route count and named by output channel type.
    const auto numChannels = juce::jmin (layout.size(), Tap::numFeedbackRoutes);

    for (int c = 0; c < numChannels; ++c)
        addStrip (getChannelStripName (layout, c), channelStripColour, t.feedback[static_cast<size_t> (c)]);
}

int TapFeedbackComponent::getNumStripsForWidth() const
{
    return getMainBusLayout (processor, false).size();
}
} // namespace tap
