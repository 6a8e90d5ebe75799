/*
 * Works out which processor channel goes to each WAV file channel, and the channel set the file
 * declares. When the layout is not discrete and every channel maps to its own mask speaker, the
 * file uses those speakers and the channels are sorted into mask order. Otherwise the file is
 * discrete and keeps the processor order.
 */
#include "render/WavChannelOrder.h"

#include <algorithm>
#include <numeric>

namespace tap::render
{
namespace
{
    using CS = juce::AudioChannelSet;

    /** The mask speaker a processor channel type is written as; unknown when the mask has none. */
    CS::ChannelType wavTypeOf (CS::ChannelType type)
    {
        // The types from left to topRearRight are taken as they are.
        if (type >= CS::left && type <= CS::topRearRight)
            return type;
        if (type == CS::leftSurroundRear)
            return CS::leftSurround;
        if (type == CS::rightSurroundRear)
            return CS::rightSurround;

        return CS::unknown;
    }
} // namespace

WavChannelOrder WavChannelOrder::forLayout (const juce::AudioChannelSet& layout)
{
    const auto numChannels = layout.size();
    WavChannelOrder order;
    order.processorChannel.resize ((size_t) numChannels);
    std::iota (order.processorChannel.begin(), order.processorChannel.end(), 0);

    std::vector<CS::ChannelType> wavTypes;
    wavTypes.reserve ((size_t) numChannels);
    for (int c = 0; c < numChannels; ++c)
        wavTypes.push_back (wavTypeOf (layout.getTypeOfChannel (c)));

    CS mapped;
    for (auto type : wavTypes)
        mapped.addChannel (type);

    // A channel set holds each type once, so a clash such as leftSurround beside leftSurroundRear
    // leaves mapped smaller and makes the file discrete.
    const auto representable = !layout.isDiscreteLayout()
        && std::find (wavTypes.begin(), wavTypes.end(), CS::unknown) == wavTypes.end() && mapped.size() == numChannels;

    if (representable)
    {
        order.fileSet = mapped;
        // File channels follow ascending speaker type, as WAV mask order needs.
        std::sort (order.processorChannel.begin(),
                   order.processorChannel.end(),
                   [&] (int a, int b) { return wavTypes[(size_t) a] < wavTypes[(size_t) b]; });
    }
    else
    {
        order.fileSet = CS::discreteChannels (numChannels);
    }

    // Records the processor type of each file channel, in file order.
    for (auto c : order.processorChannel)
        order.processorTypes.add (layout.getTypeOfChannel (c));

    return order;
}
} // namespace tap::render
