#include "processor/ZarnixAudioProcessor.h"

#include <gtest/gtest.h>

TEST (Parameters, FifteenInOrder)
{
    ZarnixAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 15);
}
