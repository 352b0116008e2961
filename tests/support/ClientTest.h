#pragma once
// The base fixture of every suite that runs the client core against qinglan-service: a service
// of its own for each test, `Queue` as the main queue, and the client pointed at both. TearDown
// puts every process-wide object back as a new process has it (see disconnectClient), so a suite
// resets nothing itself.
//
//   class OrdersTest : public qltest::ClientTest<ql::RunLoop> { ... };   // core suites
//   class ScreensTest : public qltest::AppTest { ... };                   // the app, see AppTest.h

#include "ServiceControl.h"
#include "TestSupport.h"
#include "platform/AppConfig.h"
#include "platform/Preferences.h"

#include <gtest/gtest.h>

namespace qltest {

template <typename Queue>
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ok());
        connectClient(service, queue);
    }
    void TearDown() override { disconnectClient(); }

    // Forces the network type the client sees ("wifi", "cell", "none").
    static void useNetwork(const char* type) {
        ql::AppConfig config = ql::AppConfig::current();
        config.network = type;
        ql::AppConfig::setCurrent(config);
    }
    // The demo account of the service, logged in.
    static void logInDemoAccount() {
        auto& prefs = ql::Preferences::standard();
        prefs.setObject("userid", "kaoshi2026");
        prefs.setObject("True_userid", "20261");
        prefs.setObject("username", "qinglan123");
    }
    const std::string& mainHost() const { return service.config().hosts.main; }

    ServiceProcess service;
    Queue queue;
};

// As ClientTest, with one service for the whole suite, its switches reset before each test: for
// suites of many short tests that need no fresh data.
template <typename Queue>
class SharedServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service = new ServiceProcess; }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(service->ok());
        connectClient(*service, queue);
        controlPost(mainHost(), "/control/reset", nlohmann::json::object());
    }
    void TearDown() override { disconnectClient(); }

    static std::string mainHost() { return service->config().hosts.main; }

    static inline ServiceProcess* service = nullptr;
    Queue queue;
};

}  // namespace qltest
