#!/bin/sh
# A throw-away PostgreSQL cluster for the tests: pg_cluster.sh start|stop DIR.
# The cluster lives in DIR (created, and removed by stop), listens on a Unix socket in DIR only
# (no TCP), and trusts local connections but those of members of the role zuv_password_login,
# who must give their password. As root, the server runs as the system user postgres (initdb
# refuses root).
set -eu

action=$1
dir=$2
bin=${ZUV_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
if [ ! -x "$bin/pg_ctl" ]; then
    echo "pg_cluster.sh: no PostgreSQL server found (package postgresql)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop() {
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}

case $action in
start)
    stop
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    printf '%s\n' 'local all +zuv_password_login scram-sha-256' 'local all all trust' \
        >"$dir/pg_hba.conf"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pg_hba.conf"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=40 \
            -c hba_file='$dir/pg_hba.conf'" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    "$bin/psql" -q -h "$dir" -U postgres -d postgres \
        -c "CREATE ROLE zuv_password_login NOLOGIN" >/dev/null
    ;;
stop)
    stop
    ;;
*)
    echo "usage: pg_cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
