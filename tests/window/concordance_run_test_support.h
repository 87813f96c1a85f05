#pragma once

// A concordance worker whose end the test decides: it runs the real search, then waits at
// a gate until the test lets it publish or makes it fail. The models it publishes carry
// the request id they were made for, so a test can tell whose results are on screen.

#include "window/concordance/concordance_table_worker.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace veldran::test {

class WorkerGate {
public:
    enum class Outcome { waiting, publish, fail };

    void open(Outcome outcome)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcome_ = outcome;
        }
        changed_.notify_all();
    }
    Outcome wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return outcome_ != Outcome::waiting; });
        return outcome_;
    }
    bool opened()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcome_ != Outcome::waiting;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Outcome outcome_ = Outcome::waiting;
};

class GatedConcordanceWorker : public ConcordanceTableWorker {
public:
    GatedConcordanceWorker(const WorkerFields &fields, std::shared_ptr<WorkerGate> gate,
                           std::function<void(QObject *model)> on_model)
        : ConcordanceTableWorker(fields), gate_(std::move(gate)), on_model_(std::move(on_model))
    {
    }

protected:
    QObject *_new_concordance_model(const concordance::ConcordanceResultPtr &result) override
    {
        if (gate_->wait() == WorkerGate::Outcome::fail) {
            throw std::runtime_error("gated failure");
        }
        QObject *model = ConcordanceTableWorker::_new_concordance_model(result);
        model->setProperty("request_id", QVariant::fromValue<qint64>(fields().concordance_request_id));
        if (on_model_) {
            on_model_(model);
        }
        return model;
    }

private:
    std::shared_ptr<WorkerGate> gate_;
    std::function<void(QObject *model)> on_model_;
};

// The gates of every worker made, oldest first.
// Every model made, kept by a guarded pointer: made on a worker thread, read by the test.
struct GatedWorkers {
    std::vector<std::shared_ptr<WorkerGate>> gates;
    std::shared_ptr<std::mutex> models_lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<QPointer<QObject>>> models = std::make_shared<std::vector<QPointer<QObject>>>();

    std::function<Worker *(const WorkerFields &)> factory()
    {
        return [this](const WorkerFields &fields) -> Worker * {
            gates.push_back(std::make_shared<WorkerGate>());
            auto lock = models_lock;
            auto made = models;
            return new GatedConcordanceWorker(fields, gates.back(), [lock, made](QObject *model) {
                std::lock_guard<std::mutex> guard(*lock);
                made->emplace_back(model);
            });
        };
    }
    void open_all(WorkerGate::Outcome outcome)
    {
        for (const auto &gate : gates) {
            if (!gate->opened()) {
                gate->open(outcome);
            }
        }
    }
};

}  // namespace veldran::test
