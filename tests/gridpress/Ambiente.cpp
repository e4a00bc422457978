// Every test of the library runs with scripted dialogs underneath: a message
// box that a test did not expect fails the test instead of waiting for a user.
#include "platform/forms/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
class DialoghiInattesi : public ::testing::Environment
{
public:
    void SetUp() override
    {
        dialoghi = std::make_unique<forms::ScriptedDialogs>();
        dialoghi->setOnUnexpected([](const QString &d) { ADD_FAILURE() << "unexpected dialog: " << d.toStdString(); });
    }
    void TearDown() override { dialoghi.reset(); }

private:
    std::unique_ptr<forms::ScriptedDialogs> dialoghi;
};

[[maybe_unused]] ::testing::Environment *const ambiente =
    ::testing::AddGlobalTestEnvironment(new DialoghiInattesi);
} // namespace
