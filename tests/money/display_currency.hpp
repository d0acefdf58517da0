#pragma once
// Tests that set the process-wide display currency put the pound at 1.0 back afterwards, so no
// test sees another's currency.

#include <gtest/gtest.h>

#include "money/money.hpp"

namespace velquor::money {

class DisplayCurrencyTest : public ::testing::Test {
 protected:
  void TearDown() override { set_display_currency(Currency::Gbp, 1.0); }
};

}  // namespace velquor::money
