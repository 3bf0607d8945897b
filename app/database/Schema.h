#pragma once

#include "TableSpec.h"

#include <vector>

namespace db {

class Connection;

// The 21 tables of the current schema version.
const TableSpec& subscriptionsSpec();
const TableSpec& outboundHandlersSpec();
const TableSpec& outboundHandlerGroupsSpec();
const TableSpec& outboundHandlerGroupRelationsSpec();
const TableSpec& dnsRecordsSpec();
const TableSpec& atomicDomainSetsSpec();
const TableSpec& geoDomainsSpec();
const TableSpec& greatDomainSetsSpec();
const TableSpec& atomicIpSetsSpec();
const TableSpec& greatIpSetsSpec();
const TableSpec& appSetsSpec();
const TableSpec& appsSpec();
const TableSpec& cidrsSpec();
const TableSpec& sshServersSpec();
const TableSpec& commonSshKeysSpec();
const TableSpec& customRouteModesSpec();
const TableSpec& handlerSelectorsSpec();
const TableSpec& selectorHandlerRelationsSpec();
const TableSpec& selectorHandlerGroupRelationsSpec();
const TableSpec& selectorSubscriptionRelationsSpec();
const TableSpec& dnsServersSpec();

// In creation order.
const std::vector<const TableSpec*>& allTableSpecs();

// Creates each table that does not exist yet, in order, then the set-name indexes.
void createAllTables(Connection& connection);
// The indexes on the set-name columns of the set-member tables (kept up by IF NOT EXISTS).
void createSetNameIndexes(Connection& connection);

} // namespace db
