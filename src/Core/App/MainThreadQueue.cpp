// The main-thread task queue on an Asio io_context run by polling.
#include "Core/MainThreadQueue.h"

#include <exception>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "Core/Log.h"

namespace Core {

struct MainThreadQueue::Impl {
    boost::asio::io_context context;
};

MainThreadQueue::MainThreadQueue() : _impl(new Impl) {}

MainThreadQueue::~MainThreadQueue() = default;

void MainThreadQueue::Post(std::function<void()> task) {
    try {
        boost::asio::post(_impl->context, std::move(task));
    } catch (const std::exception& e) {
        WriteError(std::string("Posting to the main thread failed: ") + e.what());
    }
}

void MainThreadQueue::Run() {
    try {
        // A pass runs what is ready; callables posted meanwhile make another pass.
        while (_impl->context.poll() > 0) {
        }
    } catch (const std::exception& e) {
        WriteError(std::string("Main thread task failed: ") + e.what());
    }
    // Running out of work (or an exception) leaves the context stopped.
    _impl->context.restart();
}

}  // namespace Core
