#include "vesk/dsp/SofaHrtf.h"

#include "vesk/presets/PresetXml.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>

namespace vesk::dsp
{
namespace
{
    juce::String describe (int error)
    {
        switch (error)
        {
            case MYSOFA_INVALID_FORMAT: return "it is not a SOFA file";
            case MYSOFA_UNSUPPORTED_FORMAT: return "it is a kind of SOFA file that libmysofa does not read";
            case MYSOFA_NO_MEMORY: return "there is not enough memory for it";
            case MYSOFA_READ_ERROR: return "it could not be read";
            case MYSOFA_ONLY_THE_SAME_SAMPLING_RATE_SUPPORTED: return "its responses have different sample rates";
            default: break;
        }

        if (error >= MYSOFA_INVALID_ATTRIBUTES)
            return "its SOFA data are inconsistent (libmysofa error " + juce::String (error) + ")";
        return "libmysofa could not read it (error " + juce::String (error) + ")";
    }

    bool allFinite (const MYSOFA_ARRAY& array)
    {
        return std::all_of (array.values, array.values + array.elements, [] (float v) { return std::isfinite (v); });
    }

    int delayInSamples (float seconds, double rate)
    {
        // A set's delays are a few milliseconds at most; anything else is not a delay.
        return std::isfinite (seconds) && seconds > 0.0f && seconds < 0.1f
            ? static_cast<int> (std::lround (seconds * rate))
            : 0;
    }
} // namespace

void SofaHrtf::Closer::operator() (MYSOFA_EASY* e) const noexcept
{
    mysofa_close (e);
}

SofaHrtf::SofaHrtf() = default;
SofaHrtf::~SofaHrtf() = default;
SofaHrtf::SofaHrtf (SofaHrtf&&) noexcept = default;
SofaHrtf& SofaHrtf::operator= (SofaHrtf&&) noexcept = default;

bool SofaHrtf::load (const juce::File& newFile, double newSampleRate, juce::String& error)
{
    if (!(newSampleRate >= 1000.0 && newSampleRate <= 1.0e6))
    {
        error = "the sample rate " + juce::String (newSampleRate) + " Hz is out of range";
        return false;
    }

    if (!newFile.exists())
    {
        error = "there is no such file";
        return false;
    }

    juce::MemoryBlock data;
    if (!readRegularFile (newFile, maxFileBytes, data, error))
    {
        error = "it " + error;
        return false;
    }

    int length = 0, code = MYSOFA_OK;
    std::unique_ptr<MYSOFA_EASY, Closer> opened (mysofa_open_data (static_cast<const char*> (data.getData()),
                                                                   static_cast<long> (data.getSize()),
                                                                   static_cast<float> (newSampleRate),
                                                                   &length,
                                                                   &code));
    if (opened == nullptr || code != MYSOFA_OK)
    {
        error = describe (code == MYSOFA_OK ? MYSOFA_INTERNAL_ERROR : code);
        return false;
    }

    const auto& set = *opened->hrtf;
    if (set.R != 2 || length <= 0 || set.M == 0)
    {
        error = "it does not hold impulse responses for two ears";
        return false;
    }

    if (!allFinite (set.DataIR) || !allFinite (set.DataDelay))
    {
        error = "it holds samples that are not finite numbers";
        return false;
    }

    easy = std::move (opened);
    filterLength = length;
    sampleRate = newSampleRate;
    file = newFile;
    return true;
}

SofaHrtf::Pair SofaHrtf::getPair (float x, float y, float z) const
{
    Pair pair;
    if (easy == nullptr)
        return pair;

    // SOFA's axes: x to the front, y to the left, z up. The look-up finds the nearest
    // measurement by position, so the direction is put at the measurements' distance.
    const auto length = std::sqrt (x * x + y * y + z * z);
    const auto radius = easy->lookup != nullptr ? easy->lookup->radius_max : 1.0f;
    const auto scale = length > 0.0f ? radius / length : 0.0f;
    const auto front = length > 0.0f ? y * scale : radius;

    std::vector<float> left ((size_t) filterLength), right ((size_t) filterLength);
    float delayLeft = 0.0f, delayRight = 0.0f;
    mysofa_getfilter_float (easy.get(),
                            front,
                            -x * scale,
                            z * scale,
                            left.data(),
                            right.data(),
                            &delayLeft,
                            &delayRight);

    const auto shiftLeft = delayInSamples (delayLeft, sampleRate);
    const auto shiftRight = delayInSamples (delayRight, sampleRate);
    const auto total = (size_t) (filterLength + std::max (shiftLeft, shiftRight));

    pair.left.assign (total, 0.0f);
    pair.right.assign (total, 0.0f);
    std::copy (left.begin(), left.end(), pair.left.begin() + shiftLeft);
    std::copy (right.begin(), right.end(), pair.right.begin() + shiftRight);
    return pair;
}

juce::File SofaHrtf::getDefaultFile()
{
    return juce::File ("/usr/share/libmysofa/default.sofa");
}
} // namespace vesk::dsp
