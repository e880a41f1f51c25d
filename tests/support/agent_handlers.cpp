// The requests the fake agent model answers. Each group of requests has its
// own file in tests/support with a function that registers its handlers;
// add a call to it here.

#include "tests/support/agent_model.h"

namespace corvane::test {

void AddReportHandlers(FakeAgentModel& model);  // agent_reports.cpp

namespace {

// The status query: "8$" and key number, host name, update date and expiry
// date, each ended by "$", from the PC's status files.
void AddStatusQuery(FakeAgentModel& model) {
  model.AddDatagramHandler("STATUS", [](const AgentContext& pc) -> std::optional<std::string> {
    const std::string stat = pc.dataPath("TQSTATUS\\" + pc.key + ".stat");
    return "8$" + pc.key + "$" + pc.host + "$" + AgentContext::Ini(stat, "Status", "UpdateDate") + "$" +
           AgentContext::Ini(stat, "Status", "ExpiryDate") + "$";
  });
}

}  // namespace

void AddRemoteToolHandlers(FakeAgentModel& model);  // agent_remote.cpp

void AddStandardAgentHandlers(FakeAgentModel& model) {
  AddStatusQuery(model);
  AddReportHandlers(model);
  AddRemoteToolHandlers(model);
}

}  // namespace corvane::test
