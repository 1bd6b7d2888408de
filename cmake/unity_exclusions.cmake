# Sources that cannot share a unity unit with the other sources of their
# target, because helpers of the same name live in both files' anonymous
# namespaces. Each still builds on its own; paths are from the source root.
set(KORVEL_UNITY_EXCLUDED
  src/bridge/engine_lib_api_impl.cpp
  src/core/binaries/binary_manager_install.cpp
  src/core/binaries/binary_manager_update.cpp
  src/core/binaries/ytdlp_update_coordinator.cpp
  src/core/database/download_writes.cpp
  src/core/database/following_queries.cpp
  src/core/database/schema_manager.cpp
  src/core/database/schema_upgrade.cpp
  src/core/database/user_playlist_queries.cpp
  src/core/database/vault_queries.cpp
  src/core/network/json_fields.cpp
  src/core/services/session/session_record.cpp
  src/core/utils/files/stale_temp_sweeper.cpp
  src/features/downloads/domain/entities/download_status.cpp
  src/features/downloads/domain/entities/recurrence_rule.cpp
  src/features/downloads/domain/media_output/media_output_plan.cpp
  src/features/downloads/domain/services/output_metadata_policy.cpp
  src/features/settings/domain/json_fields.cpp
  tests/features/downloads/domain/runtime/tst_slot_admission.cpp
)
