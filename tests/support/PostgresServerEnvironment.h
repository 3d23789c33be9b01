#pragma once

// Included by a test binary that uses the PostgreSQL test server: once every test has run, the
// cluster the binary started for itself (if any) is stopped.

#include "PostgresServer.h"

#include <gtest/gtest.h>

class PostgresServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { PostgresServer::shutdown(); }
};

[[maybe_unused]] inline ::testing::Environment* const kPostgresServerEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresServerEnvironment);
