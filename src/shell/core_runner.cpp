// The real runner behind the window's seam: the core's TBxZelrunThread on a thread of its own.
#include "runner/runner.h"
#include "shell/run_bridge.h"

namespace zelvane::shell {

namespace {

class CoreRun : public RunHandle {
public:
    CoreRun(const runner::RunSettings& settings, runner::RunObserver& observer, const runner::StringTable& strings)
        : thread_(settings, observer, strings) {}
    void Start() override { thread_.Start(); }
    void Terminate() override { thread_.Terminate(); }
    bool Terminated() const override { return thread_.Terminated(); }
    bool Finished() const override { return thread_.Finished(); }

private:
    runner::TBxZelrunThread thread_;
};

} // namespace

RunnerFactory coreRunnerFactory() {
    return [](const runner::RunSettings& settings, runner::RunObserver& observer, const runner::StringTable& strings) {
        return std::unique_ptr<RunHandle>(std::make_unique<CoreRun>(settings, observer, strings));
    };
}

} // namespace zelvane::shell
